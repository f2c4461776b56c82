#include "platform/picturebytes/JpegHeaderCheck.h"

namespace {

// Marker codes.
constexpr int Sof0 = 0xC0; // baseline
constexpr int Sof1 = 0xC1; // extended
constexpr int Dht = 0xC4;
constexpr int Sos = 0xDA;
constexpr int Dqt = 0xDB;
constexpr int Dri = 0xDD;
constexpr int App0 = 0xE0;
constexpr int App15 = 0xEF;
constexpr int Com = 0xFE;

unsigned Word(const unsigned char* at) { return (unsigned{at[0]} << 8) | at[1]; }

} // namespace

void JpegHeaderCheck::Segment(int marker, const unsigned char* body, std::size_t length)
{
    if (m_odd || m_scan)
        return;
    bool plain = false;
    if ((marker >= App0 && marker <= App15) || marker == Com)
        plain = true;
    else if (marker == Dqt)
        plain = QuantTables(body, length);
    else if (marker == Dht)
        plain = HuffmanTables(body, length);
    else if (marker == Dri)
        plain = length == 2;
    else if (marker == Sof0 || marker == Sof1)
        plain = !m_frame && Frame(body, length);
    else if (marker == Sos)
        plain = m_scan = m_frame && Scan(body, length);
    if (!plain)
        m_odd = true;
}

bool JpegHeaderCheck::Frame(const unsigned char* body, std::size_t length)
{
    if (length < 6)
        return false;
    const unsigned height = Word(body + 1);
    const unsigned width = Word(body + 3);
    const int components = body[5];
    if (body[0] != 8 || height == 0 || width == 0 || height > MaxDimension || width > MaxDimension ||
        (components != 1 && components != 3) || length != 6 + 3 * std::size_t(components))
        return false;
    for (int i = 0; i < components; ++i) {
        const unsigned char* component = body + 6 + 3 * i;
        const int h = component[1] >> 4;
        const int v = component[1] & 15;
        // The first component at full or half resolution, the others (the
        // colour of a colour photo) at the lowest.
        const bool sampling = i == 0 ? (h == 1 || h == 2) && (v == 1 || v == 2) : h == 1 && v == 1;
        if (!sampling || component[2] > 3)
            return false;
        m_quantOf[i] = component[2];
        for (int j = 0; j < i; ++j) {
            if (m_ids[j] == component[0])
                return false;
        }
        m_ids[i] = component[0];
    }
    m_components = components;
    m_frame = true;
    return true;
}

bool JpegHeaderCheck::Scan(const unsigned char* body, std::size_t length) const
{
    if (length < 1)
        return false;
    // All components in this one scan.
    const int count = body[0];
    if (count != m_components || length != 4 + 2 * std::size_t(count))
        return false;
    bool used[3] = {};
    for (int i = 0; i < count; ++i) {
        const unsigned char* selector = body + 1 + 2 * i;
        int found = -1;
        for (int j = 0; j < m_components; ++j) {
            if (m_ids[j] == selector[0])
                found = j;
        }
        const int dc = selector[1] >> 4;
        const int ac = selector[1] & 15;
        if (found < 0 || used[found] || dc > 3 || ac > 3 || !m_huffman[0][dc] || !m_huffman[1][ac] ||
            !m_quant[m_quantOf[found]])
            return false;
        used[found] = true;
    }
    // The whole spectrum at full precision, as a sequential scan has it.
    const unsigned char* spectral = body + 1 + 2 * count;
    return spectral[0] == 0 && spectral[1] == 63 && spectral[2] == 0;
}

bool JpegHeaderCheck::QuantTables(const unsigned char* body, std::size_t length)
{
    // Tables of 64 one-byte values, numbered 0 to 3.
    constexpr std::size_t TableBytes = 1 + 64;
    if (length == 0 || length % TableBytes != 0)
        return false;
    for (std::size_t at = 0; at < length; at += TableBytes) {
        if (body[at] > 3)
            return false;
        m_quant[body[at]] = true;
    }
    return true;
}

bool JpegHeaderCheck::HuffmanTables(const unsigned char* body, std::size_t length)
{
    if (length == 0)
        return false;
    std::size_t at = 0;
    while (at < length) {
        // Class (0 DC, 1 AC) and number (0 to 3), the count of codes of
        // each length 1 to 16, then the values.
        if (length - at < 17 || (body[at] & 0xEC) != 0)
            return false;
        const int kind = body[at] >> 4;
        const int number = body[at] & 3;
        // The codes of each length follow on from the shorter ones; a
        // length whose codes run out of its bits (or would take the code of
        // all ones) breaks the table.
        std::size_t count = 0;
        std::uint32_t code = 0;
        bool builds = true;
        for (std::size_t i = 1; i <= 16; ++i) {
            count += body[at + i];
            code += body[at + i];
            if (count > 0 && code >= (std::uint32_t{1} << i))
                builds = false;
            code <<= 1;
        }
        at += 17;
        if (count > 256 || count > length - at)
            return false;
        // DC values are bit counts of a difference: 0 to 15.
        for (std::size_t i = 0; i < count && kind == 0; ++i)
            builds = builds && body[at + i] <= 15;
        m_huffman[kind][number] = builds;
        at += count;
    }
    return true;
}
