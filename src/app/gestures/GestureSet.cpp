/*
 * Learns to tell gestures apart, each given as a vector of angles in degrees, and turns the whole
 * set into bytes and back. Samples are collected per command; Train builds a network from them
 * with one output per gesture, and Recognise runs new angles through it and maps the strongest
 * output back to a command. The position in m_gestures is the only link between an output and its
 * command, so Train has to run again after gestures were added or removed. Save and Load use the
 * archive classes below, whose formats must stay in step.
 */
#include "app/gestures/GestureSet.h"

#include "geo/base/TextConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Appends values to the caller's vector, lowest byte first whatever the machine's own byte order.
// It keeps only a reference, so the vector must outlive the writer.
class ArchiveWriter {
public:
    explicit ArchiveWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void Byte(uint8_t v) { m_out.push_back(v); }
    void UInt16(uint16_t v)
    {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    void UInt32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void UInt64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Int32(int32_t v) { UInt32(static_cast<uint32_t>(v)); }
    void Double(double v)
    {
        uint64_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        UInt64(u);
    }
    // Writes a length in the shortest of four forms, each longer one announced by the all-ones
    // value of the one before: 5 becomes 05, 300 becomes FF 2C 01. 0xFFFE is kept out of the
    // 16-bit form because WideString uses it as its marker, so 65534 already takes 32 bits.
    void Length(uint64_t n)
    {
        if (n < 0xFF) {
            Byte(static_cast<uint8_t>(n));
            return;
        }
        Byte(0xFF);
        if (n < 0xFFFE) {
            UInt16(static_cast<uint16_t>(n));
            return;
        }
        UInt16(0xFFFF);
        if (n < 0xFFFFFFFFu) {
            UInt32(static_cast<uint32_t>(n));
            return;
        }
        UInt32(0xFFFFFFFFu);
        UInt64(n);
    }
    // The marker FF FE FF goes before the length, which counts UTF-16 units and not bytes: "ab"
    // becomes FF FE FF 02 61 00 62 00.
    void WideString(const std::wstring& text)
    {
        const std::u16string units = WideToUtf16(text);
        Byte(0xFF);
        UInt16(0xFFFE);
        Length(units.size());
        for (char16_t c : units)
            UInt16(static_cast<uint16_t>(c));
    }
    void ByteString(const std::vector<uint8_t>& bytes)
    {
        Length(bytes.size());
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }

private:
    std::vector<uint8_t>& m_out;
};

// Reads what ArchiveWriter writes; every read checks the bytes left first.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::vector<uint8_t>& in) : m_in(in) {}

    // m_pos moves only after a check against this count, so it cannot pass the end and the
    // subtraction cannot wrap.
    std::size_t Left() const { return m_in.size() - m_pos; }

    bool Byte(uint8_t& v)
    {
        if (Left() < 1)
            return false;
        v = m_in[m_pos++];
        return true;
    }
    bool UInt16(uint16_t& v)
    {
        if (Left() < 2)
            return false;
        v = static_cast<uint16_t>(m_in[m_pos] | (m_in[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool UInt32(uint32_t& v)
    {
        if (Left() < 4)
            return false;
        v = 0;
        // The cast comes before the shift: a plain byte would be promoted to int, where shifting
        // by 24 can run into the sign bit.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_in[m_pos + i]) << (8 * i);
        m_pos += 4;
        return true;
    }
    bool UInt64(uint64_t& v)
    {
        if (Left() < 8)
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(m_in[m_pos + i]) << (8 * i);
        m_pos += 8;
        return true;
    }
    bool Int32(int32_t& v)
    {
        uint32_t u = 0;
        if (!UInt32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Double(double& v)
    {
        uint64_t u = 0;
        if (!UInt64(u))
            return false;
        std::memcpy(&v, &u, sizeof v);
        return true;
    }

    // The length of an archive string and whether it is in UTF-16 form.
    bool Length(uint64_t& n, bool& wide)
    {
        wide = false;
        // A second round happens only after the UTF-16 marker, when the real length follows; a
        // second marker fails, so the loop ends after two rounds at most.
        for (;;) {
            uint8_t b = 0;
            if (!Byte(b))
                return false;
            if (b < 0xFF) {
                n = b;
                return true;
            }
            uint16_t w = 0;
            if (!UInt16(w))
                return false;
            if (w == 0xFFFE) {
                if (wide)
                    return false; // one marker only
                wide = true;
                continue;
            }
            if (w < 0xFFFF) {
                n = w;
                return true;
            }
            uint32_t d = 0;
            if (!UInt32(d))
                return false;
            if (d < 0xFFFFFFFFu) {
                n = d;
                return true;
            }
            return UInt64(n);
        }
    }

    // Without the marker the length counts bytes of ANSI text, which are converted; with it,
    // UTF-16 units.
    bool WideString(std::wstring& text)
    {
        uint64_t n = 0;
        bool wide = false;
        if (!Length(n, wide))
            return false;
        if (wide)
            return Units(n, text);
        std::string narrow;
        if (!Bytes(n, narrow))
            return false;
        text = AnsiToWideString(narrow);
        return true;
    }

    // Takes both string forms and gives bytes either way; ArchiveWriter::ByteString writes the
    // form without the marker.
    bool ByteString(std::vector<uint8_t>& bytes)
    {
        uint64_t n = 0;
        bool wide = false;
        if (!Length(n, wide))
            return false;
        std::string narrow;
        if (wide) {
            std::wstring text;
            if (!Units(n, text))
                return false;
            narrow = WideToAnsiString(text);
        } else if (!Bytes(n, narrow)) {
            return false;
        }
        bytes.assign(narrow.begin(), narrow.end());
        return true;
    }

private:
    bool Units(uint64_t n, std::wstring& text)
    {
        // Halving the bytes left, instead of doubling n, cannot overflow, and it bounds the
        // allocation below by the real input. With 5 bytes left, 2 units pass and 3 fail.
        if (n > Left() / 2)
            return false;
        std::u16string units(static_cast<std::size_t>(n), u'\0');
        for (char16_t& c : units) {
            uint16_t u = 0;
            // The result can be ignored: the check above has made sure of all n units.
            UInt16(u);
            c = static_cast<char16_t>(u);
        }
        text = Utf16ToWide(units);
        return true;
    }
    bool Bytes(uint64_t n, std::string& bytes)
    {
        if (n > Left())
            return false;
        bytes.assign(reinterpret_cast<const char*>(m_in.data() + m_pos), static_cast<std::size_t>(n));
        m_pos += static_cast<std::size_t>(n);
        return true;
    }

    const std::vector<uint8_t>& m_in;
    std::size_t m_pos = 0;
};

// Counts in unsigned arithmetic because signed overflow is undefined; after 2147483647 comes
// -2147483648.
int32_t NextKey(int32_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(key) + 1u);
}

} // namespace

GestureSet::GestureSet(std::size_t angleCount) : m_angleCount(angleCount) {}

// The entries are held by unique_ptr, so each one is cloned; the two sets share no gesture
// afterwards.
GestureSet::GestureSet(const GestureSet& other) : m_angleCount(other.m_angleCount), m_network(other.m_network)
{
    for (const auto& g : other.m_gestures)
        m_gestures.push_back(std::make_unique<GestureEntry>(*g));
}

GestureSet& GestureSet::operator=(const GestureSet& other)
{
    if (this != &other) {
        // The full copy is made first: if it runs out of memory, this set is still unchanged.
        GestureSet copy(other);
        m_angleCount = copy.m_angleCount;
        m_gestures = std::move(copy.m_gestures);
        m_network = std::move(copy.m_network);
    }
    return *this;
}

// Returns the key of the new sample, or -1 when the number of angles is wrong. The network is not
// touched: a new command in a trained set makes the gesture count differ from the outputs, and
// Recognise answers kNotTrained until Train has run.
int32_t GestureSet::AddSample(int32_t command, const AngleVector& angles)
{
    if (angles.size() != m_angleCount)
        return -1;
    GestureEntry* entry = Find(command);
    if (entry == nullptr) {
        m_gestures.push_back(std::make_unique<GestureEntry>());
        entry = m_gestures.back().get();
        entry->command = command;
    }
    // A loaded set may hold keys at or beyond nextKey: take the next free one,
    // so the sample is really added under the key the caller is given.
    int32_t key = entry->nextKey;
    // With nextKey 3 and the keys 3 and 4 taken, the sample gets key 5 and nextKey becomes 6.
    while (entry->samples.count(key) != 0)
        key = NextKey(key);
    entry->samples.emplace(key, angles);
    entry->nextKey = NextKey(key);
    return key;
}

// False when the command or the key is unknown. A gesture goes with its last sample; those behind
// it then move up one position and no longer match the network's outputs, so Train has to follow.
bool GestureSet::RemoveSample(int32_t command, int32_t key)
{
    const auto it = std::find_if(m_gestures.begin(), m_gestures.end(),
                                 [command](const auto& g) { return g->command == command; });
    if (it == m_gestures.end() || (*it)->samples.erase(key) == 0)
        return false;
    if ((*it)->samples.empty())
        m_gestures.erase(it);
    return true;
}

// The angle count stays, so the emptied set takes the same kind of samples as before.
void GestureSet::RemoveAll()
{
    m_gestures.clear();
    m_network.Clear();
}

// Gives the first match or null. The entry stays owned by the set and keeps its address while
// others are added, until it is removed itself.
GestureEntry* GestureSet::Find(int32_t command)
{
    for (const auto& g : m_gestures)
        if (g->command == command)
            return g.get();
    return nullptr;
}

const GestureEntry* GestureSet::Find(int32_t command) const
{
    // Casting const away is harmless here, since the other overload changes nothing.
    return const_cast<GestureSet*>(this)->Find(command);
}

// Null when the command or the key is unknown. The pointer leads into the set and must not be used
// after the sample is removed.
const AngleVector* GestureSet::GetSample(int32_t command, int32_t key) const
{
    const GestureEntry* entry = Find(command);
    if (entry == nullptr)
        return nullptr;
    const auto it = entry->samples.find(key);
    return it == entry->samples.end() ? nullptr : &it->second;
}

// Writes two numbers per angle, so inputs needs room for twice angles.size(). Sine and cosine
// avoid the jump at the full circle: 359 and 1 degrees give nearly the same inputs, though the
// plain numbers are far apart.
void GestureSet::EncodeInputs(const AngleVector& angles, double* inputs)
{
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const double r = kPi * angles[i] / 180.0;
        inputs[2 * i] = std::sin(r);
        inputs[2 * i + 1] = std::cos(r);
    }
}

int32_t GestureSet::Recognise(const AngleVector& angles)
{
    if (m_gestures.empty())
        return kNoGestures;
    // The outputs are matched to gestures by position, so a network with another number of outputs
    // cannot be used for this set.
    if (m_network.GetOutputCount() == 0 || m_network.GetOutputCount() != m_gestures.size())
        return kNotTrained;
    if (angles.size() != m_angleCount)
        return kInvalidInput;
    if (m_angleCount == 0)
        return kNotRecognised;

    std::vector<double> inputs(2 * m_angleCount, 0.0);
    EncodeInputs(angles, inputs.data());
    std::vector<double> outputs(m_gestures.size(), 0.0);
    m_network.Run(inputs.data(), inputs.size(), outputs.data(), outputs.size());
    // Each gesture keeps its output of this run as its score, also when nothing is recognised;
    // Save stores it too.
    for (std::size_t i = 0; i < m_gestures.size(); ++i)
        m_gestures[i]->score = outputs[i];

    const std::size_t best = static_cast<std::size_t>(std::max_element(outputs.begin(), outputs.end()) - outputs.begin());
    const double top = outputs[best];
    // Blanking the winner lets the same search find the runner-up; top keeps the winner's value.
    outputs[best] = 0;
    const double second = *std::max_element(outputs.begin(), outputs.end());
    // The winner needs more than 0.5 and, among several gestures, a lead of more than 0.25: 0.8
    // against 0.5 is accepted, 0.8 against 0.6 is not.
    if ((m_gestures.size() == 1 && top > 0.5) || (top > 0.5 && top - second > 0.25))
        return m_gestures[best]->command;
    return kNotRecognised;
}

// Discards what the network had learnt and starts from random weights. Without angles or gestures
// it returns early and leaves the network as it is.
void GestureSet::Train(int epochs)
{
    if (m_angleCount == 0 || m_gestures.empty())
        return;
    m_network.Clear();
    // Two inputs per angle, a middle layer of the same size and one output per gesture: 16 angles
    // and 5 gestures give layers of 32, 32 and 5.
    m_network.AddLayer(2 * m_angleCount);
    m_network.AddLayer(2 * m_angleCount);
    m_network.AddLayer(m_gestures.size());
    m_network.Randomise();

    if (epochs <= 0)
        return; // rebuilt and randomised, not trained
    double rate = 0.0005;
    // The learning rate climbs in equal steps towards 0.9. With 100 epochs the step is 0.008995,
    // and the last epoch runs at 0.891005.
    const double increment = (0.9 - 0.0005) / epochs;
    std::vector<double> inputs(2 * m_angleCount, 0.0);
    std::vector<double> targets(m_gestures.size(), 0.0);
    std::vector<double> outputs(m_gestures.size(), 0.0);
    for (int epoch = 0; epoch < epochs; ++epoch) {
        for (std::size_t g = 0; g < m_gestures.size(); ++g) {
            std::fill(targets.begin(), targets.end(), 0.0);
            // The wanted answer is 1 at this gesture's own position and 0 at all others, which is
            // what Recognise relies on.
            targets[g] = 1.0;
            for (const auto& [key, sample] : m_gestures[g]->samples) {
                // A sample of another size would not fit the input buffer, which is sized for
                // m_angleCount.
                if (sample.size() != m_angleCount)
                    continue;
                EncodeInputs(sample, inputs.data());
                // The run has to come first: Train is given only the targets and the rate, not the
                // inputs they belong to.
                m_network.Run(inputs.data(), inputs.size(), outputs.data(), outputs.size());
                m_network.Train(targets.data(), targets.size(), rate);
            }
        }
        rate += increment;
    }
}

// Read expects exactly this order of fields, so a change here needs the same change there. The
// bytes are collected in a local vector and swapped in at the end; when memory runs out, blob
// keeps its old content and the result is false.
bool GestureSet::Save(std::vector<uint8_t>& blob) const
{
    try {
        std::vector<uint8_t> out;
        out.reserve(1024);
        ArchiveWriter w(out);
        w.Int32(kBlobVersion);
        w.Int32(static_cast<int32_t>(m_gestures.size()));
        for (const auto& g : m_gestures) {
            w.WideString(g->name);
            w.Int32(g->command);
            w.Int32(g->nextKey);
            w.Double(g->score);
            w.Int32(static_cast<int32_t>(g->samples.size()));
            for (const auto& [key, values] : g->samples) {
                w.Int32(key);
                w.Int32(static_cast<int32_t>(values.size()));
                for (double v : values)
                    w.Double(v);
            }
        }
        std::vector<uint8_t> network;
        m_network.ToBlob(network);
        w.ByteString(network);
        blob.swap(out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The old content is gone in any case: the set holds either the whole blob or, after a failure,
// nothing.
bool GestureSet::Load(const std::vector<uint8_t>& blob)
{
    RemoveAll();
    bool ok = false;
    try {
        // The size is checked before Read parses anything.
        ok = blob.size() <= kMaxBlobSize && Read(blob);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        RemoveAll();
    return ok;
}

// Appends to m_gestures and may stop halfway, leaving part of a set behind; Load empties the set
// before the call and again after a failure.
bool GestureSet::Read(const std::vector<uint8_t>& blob)
{
    ArchiveReader r(blob);
    int32_t version = 0;
    uint32_t count = 0;
    if (!r.Int32(version) || version != kBlobVersion || !r.UInt32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Gestures are appended as they are read: the bytes bound how many there are.
        m_gestures.push_back(std::make_unique<GestureEntry>());
        GestureEntry& g = *m_gestures.back();
        uint32_t samples = 0;
        if (!r.WideString(g.name) || !r.Int32(g.command) || !r.Int32(g.nextKey) || !r.Double(g.score) ||
            !r.UInt32(samples))
            return false;
        for (uint32_t s = 0; s < samples; ++s) {
            int32_t key = 0;
            uint32_t values = 0;
            if (!r.Int32(key) || !r.UInt32(values))
                return false;
            // Every sample has one value per angle: anything else is no set of ours.
            if (values != m_angleCount || values > r.Left() / 8)
                return false;
            AngleVector v(values);
            // The check above guarantees 8 bytes for each value, so these reads cannot fail.
            for (double& d : v)
                r.Double(d);
            // When a key occurs twice within a gesture, the later sample replaces the earlier one.
            g.samples[key] = std::move(v);
        }
    }
    std::vector<uint8_t> network;
    if (!r.ByteString(network))
        return false;
    // A network that cannot be restored fails the whole load. Whether its outputs match the number
    // of gestures is checked later, by Recognise.
    return m_network.FromBlob(network);
}
