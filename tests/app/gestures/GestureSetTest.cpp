/*
 * Drives a gesture set through its whole life: samples are added and removed, a network is trained
 * or loaded, strokes are recognised, and the set is saved. MakeSetBlob builds small binary sets
 * whose network outputs are known in advance, so the decision rule can be tested without training.
 * The built-in blob covers real shapes and real weights. The later tests damage or shorten blobs
 * and expect Load to fail and leave an empty set, even where a good one was loaded before.
 */
#include "app/gestures/GestureSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Shifts put the lowest byte first whatever the byte order of the host: 258 becomes 02 01 00 00.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutDouble(Bytes& b, double v)
{
    // The bits are copied into an integer because a double cannot be shifted, and reading it
    // through a cast pointer would be undefined.
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A set blob of gestures 1, 2, ... with one sample of 16 zeros each, a name
// per gesture, and a network without a hidden layer whose outputs are the
// given values whatever the input (zero weights, the bias only).
Bytes MakeSetBlob(const std::vector<double>& outputs, const std::vector<std::u16string>& names = {})
{
    Bytes net{'N', 'e', 'u', 'r', 'a', 'l', 'N', 'e', 't', 'w', 'o', 'r', 'k', 0};
    Put32(net, 1);
    // Two layers follow: 32 inputs, twice the 16 values of a sample, and one output per gesture.
    Put32(net, 2);
    Put32(net, 32);
    Put32(net, static_cast<uint32_t>(outputs.size()));
    for (double o : outputs) {
        for (int k = 0; k < 32; ++k)
            PutDouble(net, 0);
        // The bias is the inverse of the logistic function, so with zero weights the output is o
        // itself: 0.9 gives ln 9, about 2.197, and the logistic of that is 0.9 again. Each output
        // must lie strictly between 0 and 1, or the logarithm is not finite.
        PutDouble(net, std::log(o / (1 - o)));
    }

    Bytes b;
    Put32(b, 1);
    Put32(b, static_cast<uint32_t>(outputs.size()));
    for (std::size_t g = 0; g < outputs.size(); ++g) {
        const std::u16string name = g < names.size() ? names[g] : u"";
        // The last byte counts UTF-16 units, not characters or bytes. A name must stay below 255
        // units, since 0xFF there announces a wider length.
        b.insert(b.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(name.size())});
        for (char16_t c : name) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        Put32(b, static_cast<uint32_t>(g + 1)); // command
        Put32(b, 0);                            // nextKey
        // Every gesture gets its own score, so a score lost or mixed up in loading shows.
        PutDouble(b, 0.25 * static_cast<double>(g));
        Put32(b, 1);  // one sample
        Put32(b, 0);  // key 0
        Put32(b, 16); // values
        for (int k = 0; k < 16; ++k)
            PutDouble(b, 0);
    }
    // 0xFF says that the network's length follows in 16 bits. One output makes 30 + 33 * 8 = 294
    // bytes, written as FF 26 01. The form suits sets of 1 to 248 outputs: an empty network would
    // fit the one-byte form, and a larger one would overflow the 16 bits.
    b.push_back(0xFF);
    b.push_back(static_cast<uint8_t>(net.size()));
    b.push_back(static_cast<uint8_t>(net.size() >> 8));
    b.insert(b.end(), net.begin(), net.end());
    return b;
}

TEST(GestureSet, AddSampleRefusesOtherLengthsAndTakesFreeKeys)
{
    GestureSet set(16);
    for (std::size_t length : {15u, 17u, 0u}) {
        EXPECT_EQ(set.AddSample(5, AngleVector(length, 90)), -1) << length;
        EXPECT_EQ(set.GetCount(), 0u);
    }
    // Keys count from 0 within each gesture, so command 6 starts at 0 again although command 5
    // already holds two samples.
    EXPECT_EQ(set.AddSample(5, AngleVector(16, 90)), 0);
    EXPECT_EQ(set.AddSample(5, AngleVector(16, 0)), 1);
    EXPECT_EQ(set.AddSample(6, AngleVector(16, 0)), 0);
    EXPECT_EQ(set.GetCount(), 2u);

    // A loaded gesture whose nextKey lags its keys: the new sample is kept
    // under the next free key, never dropped.
    ASSERT_TRUE(set.Load(MakeSetBlob({0.9})));
    // The blob says nextKey 0 while key 0 is taken. The sample therefore lands under key 1, and
    // nextKey moves on to 2.
    EXPECT_EQ(set.AddSample(1, AngleVector(16, 180)), 1);
    ASSERT_NE(set.GetSample(1, 1), nullptr);
    EXPECT_EQ((*set.GetSample(1, 1))[0], 180);
    EXPECT_EQ(set.Find(1)->samples.size(), 2u);
    EXPECT_EQ(set.Find(1)->nextKey, 2);

    // Removing the last sample removes the gesture.
    EXPECT_FALSE(set.RemoveSample(1, 7));
    EXPECT_TRUE(set.RemoveSample(1, 0));
    EXPECT_TRUE(set.RemoveSample(1, 1));
    EXPECT_EQ(set.Find(1), nullptr);
    // Commands 5 and 6 from above are gone as well, because Load replaces the content and does not
    // add to it.
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST(GestureSet, RecognitionDecidesByTopOutputAndMargin)
{
    struct Case {
        std::vector<double> outputs;
        int32_t result;
    };
    // The expected result is the command of the winning gesture, which is its index plus one, or
    // -4 when no gesture wins. The top output must pass 0.5 and also lead the second by enough;
    // the rows place that margin between 0.2 and 0.3.
    const Case cases[] = {
        {{0.6}, 1},            // one gesture: above 0.5 is enough
        {{0.45}, -4},
        {{0.9, 0.9}, -4},      // equal tops: no margin
        {{0.3, 0.9, 0.7}, -4}, // margin 0.2
        {{0.3, 0.9, 0.6}, 2},  // margin 0.3
        {{0.6, 0.1}, 1},
        {{0.45, 0.1}, -4},     // sure of nothing
    };
    for (const Case& c : cases) {
        GestureSet set(16);
        ASSERT_TRUE(set.Load(MakeSetBlob(c.outputs)));
        EXPECT_EQ(set.Recognise(AngleVector(16, 45)), c.result) << c.outputs.size() << " " << c.outputs[0];
        // Recognise stores each output as the gesture's score, also when it refuses the stroke,
        // and so replaces the score read from the blob.
        for (std::size_t g = 0; g < c.outputs.size(); ++g)
            EXPECT_NEAR(set.GetAt(g).score, c.outputs[g], 1e-12);
    }

    GestureSet set(16);
    EXPECT_EQ(set.Recognise(AngleVector(16, 0)), GestureSet::kNoGestures);
    ASSERT_TRUE(set.Load(MakeSetBlob({0.9})));
    EXPECT_EQ(set.Recognise(AngleVector(15, 0)), GestureSet::kInvalidInput);
    // A new gesture: not trained until Train.
    set.AddSample(2, AngleVector(16, 180));
    // The loaded network has one output and the set now two gestures, so its old answer for
    // command 1 no longer counts.
    EXPECT_EQ(set.Recognise(AngleVector(16, 0)), GestureSet::kNotTrained);
    set.Seed(3);
    set.Train(100);
    // Sixteen zeros are the sample that came with the blob, so training must cover loaded samples
    // as well as added ones.
    EXPECT_EQ(set.Recognise(AngleVector(16, 0)), 1);
    EXPECT_EQ(set.Recognise(AngleVector(16, 180)), 2);
}

// Returns the first sample of each built-in gesture and appends its command at the same index.
// Each gesture must hold at least one sample. The load is checked with EXPECT_TRUE because
// ASSERT_TRUE returns without a value and would not compile here.
std::vector<AngleVector> BuiltInShapes(std::vector<int32_t>& commands)
{
    Bytes blob;
    LoadDefaultGestureBlob(blob);
    GestureSet set(16);
    EXPECT_TRUE(set.Load(blob));
    std::vector<AngleVector> shapes;
    for (std::size_t g = 0; g < set.GetCount(); ++g) {
        commands.push_back(set.GetAt(g).command);
        shapes.push_back(set.GetAt(g).samples.begin()->second);
    }
    return shapes;
}

TEST(GestureSet, BuiltInShapesAreRecognisedAsTheirCommands)
{
    Bytes blob;
    LoadDefaultGestureBlob(blob);
    GestureSet loaded(16);
    ASSERT_TRUE(loaded.Load(blob));
    ASSERT_EQ(loaded.GetCount(), 16u);
    EXPECT_EQ(loaded.GetNetwork().GetLayers().size(), 3u);

    std::vector<int32_t> commands;
    const std::vector<AngleVector> shapes = BuiltInShapes(commands);
    // The same shapes go through a second set trained from scratch, so a failure tells whether the
    // stored weights or the training is at fault.
    GestureSet trained(16);
    trained.Seed(12345);
    for (std::size_t g = 0; g < shapes.size(); ++g)
        trained.AddSample(commands[g], shapes[g]);
    trained.Train(100);
    for (std::size_t g = 0; g < shapes.size(); ++g) {
        EXPECT_EQ(loaded.Recognise(shapes[g]), commands[g]) << g;
        EXPECT_EQ(trained.Recognise(shapes[g]), commands[g]) << g;
    }
}

TEST(GestureSet, SaveLoadSaveIsByteIdentical)
{
    Bytes builtIn;
    LoadDefaultGestureBlob(builtIn);
    for (const Bytes& original : {builtIn, MakeSetBlob({0.2, 0.7}, {u"Zoom", u"\u00e9t\u00e9 - \u4e2d"})}) {
        GestureSet set(16);
        ASSERT_TRUE(set.Load(original));
        Bytes saved;
        ASSERT_TRUE(set.Save(saved));
        EXPECT_EQ(saved, original);
    }
    GestureSet named(16);
    ASSERT_TRUE(named.Load(MakeSetBlob({0.2, 0.7}, {u"Zoom", u"x"})));
    EXPECT_EQ(named.GetAt(0).name, L"Zoom");
    EXPECT_EQ(named.GetAt(1).score, 0.25);

    // A trained set of our own writes back the same too.
    GestureSet own(16);
    own.Seed(1);
    own.AddSample(9, AngleVector(16, 90));
    own.AddSample(9, AngleVector(16, 80));
    // Key 0 goes and key 1 stays, with nextKey at 2. A loader that numbered samples afresh would
    // fail the comparison below.
    own.RemoveSample(9, 0);
    own.Train(3);
    own.Recognise(AngleVector(16, 90));
    Bytes first, second;
    ASSERT_TRUE(own.Save(first));
    GestureSet again(16);
    ASSERT_TRUE(again.Load(first));
    ASSERT_TRUE(again.Save(second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(again.Find(9)->nextKey, 2);
}

TEST(GestureSet, EveryTruncationFailsAndLeavesTheSetEmpty)
{
    const Bytes blob = MakeSetBlob({0.2, 0.7, 0.4});
    GestureSet set(16);
    for (std::size_t size = 0; size < blob.size(); ++size) {
        // A full load comes first each time, so that anything left over from it would show after
        // the failed one.
        ASSERT_TRUE(set.Load(blob));
        const Bytes cut(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(set.Load(cut)) << size;
        EXPECT_EQ(set.GetCount(), 0u) << size;
        EXPECT_EQ(set.GetNetwork().GetOutputCount(), 0u) << size;
    }
}

TEST(GestureSet, RefusesDamagedBlobsWithoutBigAllocations)
{
    const Bytes good = MakeSetBlob({0.2, 0.7});
    // Offsets: version 0, count 4, first gesture at 8: name 8..11, command
    // 12, nextKey 16, score 20, sample count 28, key 32, value count 36.
    struct Damage {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Each row overwrites bytes in place, lowest byte first. The name row climbs through the
    // length forms: FF leads to 16 bits, FFFF to 32, FFFFFFFF to 64, and the last eight bytes then
    // give 2^63 - 1.
    const Damage damages[] = {
        {"version 2", 0, {2, 0, 0, 0}},
        {"gesture count 2^32 - 1", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"name length in 64 bits", 8, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"sample count 2^31", 28, {0, 0, 0, 0x80}},
        {"value count 15", 36, {15, 0, 0, 0}},
        {"value count 2^32 - 1", 36, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Damage& d : damages) {
        Bytes blob = good;
        std::copy(d.bytes.begin(), d.bytes.end(), blob.begin() + static_cast<std::ptrdiff_t>(d.offset));
        GestureSet set(16);
        EXPECT_FALSE(set.Load(blob)) << d.what;
        EXPECT_EQ(set.GetCount(), 0u) << d.what;
    }

    // The network's layer sizes promise more weights than the blob holds.
    const std::size_t net = good.size() - (14 + 4 + 4 + 8 + 2 * 33 * 8);
    // The input sizes are 2^31 - 1 and 65536. The second looks modest but asks for about 1 MiB of
    // weights from a blob of 889 bytes.
    for (const std::vector<uint8_t>& counts :
         {std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F}, std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00}}) {
        Bytes blob = good;
        std::copy(counts.begin(), counts.end(), blob.begin() + static_cast<std::ptrdiff_t>(net + 22));
        GestureSet set(16);
        EXPECT_FALSE(set.Load(blob));
    }
    Bytes layers = good;
    layers[net + 18] = 0xFF; // a layer count beyond the blob
    GestureSet set(16);
    EXPECT_FALSE(set.Load(layers));

    // More than 16 MiB is not read at all.
    Bytes huge = good;
    huge.resize(GestureSet::kMaxBlobSize + 1);
    EXPECT_FALSE(set.Load(huge));
}

TEST(GestureSet, EmptyNetworkLoadsButIsNotTrained)
{
    Bytes blob;
    Put32(blob, 1);
    Put32(blob, 1);
    blob.insert(blob.end(), {0xFF, 0xFE, 0xFF, 0});
    Put32(blob, 42);
    Put32(blob, 1);
    PutDouble(blob, 0);
    Put32(blob, 1);
    Put32(blob, 0);
    Put32(blob, 16);
    for (int k = 0; k < 16; ++k)
        PutDouble(blob, 90);
    const char net[] = "NeuralNetwork";
    // 14 bytes of text and two numbers make 22, which fits the one-byte length without a leading
    // 0xFF. The text's closing zero counts too.
    blob.push_back(22);
    blob.insert(blob.end(), net, net + 14);
    Put32(blob, 1);
    Put32(blob, 0); // L = 0
    GestureSet set(16);
    ASSERT_TRUE(set.Load(blob));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.Recognise(AngleVector(16, 90)), GestureSet::kNotTrained);
}

} // namespace
