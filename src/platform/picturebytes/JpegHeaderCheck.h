#pragma once

#include <cstddef>
#include <cstdint>

// Whether a JPEG's header (its marker segments up to the first scan) is of
// the plain kind every JPEG decoder reads and starts to decode without a
// fault, judged on the segments alone. Only the common form passes: each
// segment follows the previous one directly (no stray or fill bytes), a
// Huffman-coded sequential frame of 8-bit samples with 1 or 3 components,
// full 8-bit quantisation tables, Huffman tables whose codes a decoder can
// build, restart intervals, application segments and comments, and one scan
// of all the frame's components, each with its tables defined. Anything else
// is not plain: no verdict, the caller asks the image library. (A
// progressive photo, or one whose components come in scans of their own, has
// a decoder read every scan before it starts: that is left to the library.)
// Plain says nothing about the compressed pixels after the header.
class JpegHeaderCheck {
public:
    // The marker segment that follows the previous one (the first after the
    // start-of-image marker), with its body: the bytes after its length.
    void Segment(int marker, const unsigned char* body, std::size_t length);
    // Something outside the plain form: stray bytes, a marker without a
    // body, a segment that runs past the end of the file.
    void Odd() { m_odd = true; }

    // The scan header was reached and everything before it was plain.
    bool Plain() const { return !m_odd && m_scan; }

    // The largest width and height a decoder accepts.
    static constexpr unsigned MaxDimension = 65500;

private:
    bool Frame(const unsigned char* body, std::size_t length);
    bool Scan(const unsigned char* body, std::size_t length) const;
    bool QuantTables(const unsigned char* body, std::size_t length);
    bool HuffmanTables(const unsigned char* body, std::size_t length);

    bool m_odd = false;
    bool m_frame = false;
    bool m_scan = false;
    int m_components = 0;
    std::uint8_t m_ids[3] = {};
    std::uint8_t m_quantOf[3] = {};
    // Defined quantisation tables, and Huffman tables (DC, AC) a decoder
    // builds without a fault.
    bool m_quant[4] = {};
    bool m_huffman[2][4] = {};
};
