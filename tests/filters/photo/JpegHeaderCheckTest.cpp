// Which JPEG headers count as plain (read without asking the image library)
// on headers built here and on cut photos: every plain one is one the image
// library loads, and anything odd, cut or rare is left to the library.
#include "support/TestSupport.h"

#include "filters/photo/FilterJPG.h"
#include "geo/base/TextConvert.h"
#include "platform/picturebytes/JpegSegments.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Builds one marker segment: 0xFF, the marker, a two-byte length with the high byte first, then
// the body. The length counts its own two bytes but not the marker's, so the 15-byte body of Frame
// gives 17, written as 00 11. A body over 65533 bytes would not fit the length field.
std::string Segment(unsigned char marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

// Spells a body as numbers, so that zero bytes need no counted string literal. Each value is cut
// to one byte and must therefore lie in 0 to 255.
std::string Bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text += static_cast<char>(value);
    return text;
}

// Runs the header scan on a file held in memory; the lambda stands in for reading from disk.
bool Plain(const std::string& file)
{
    JpegSegments segments;
    segments.Scan(file.size(), [&file](std::uint64_t offset, void* out, std::size_t length) {
        // An offset at or past the end gives 0 bytes; without that test the unsigned subtraction
        // would wrap to a huge count. Otherwise the read is cut at the end: 4 bytes asked for at
        // offset 8 of a 10-byte file give 2.
        const std::size_t n = offset < file.size() ? std::min<std::size_t>(length, file.size() - offset) : 0;
        std::memcpy(out, file.data() + offset, n);
        // The returned count is the only sign of a short read, as nothing is written to out beyond
        // it.
        return n;
    });
    return segments.PlainHeader();
}

// Whether the image library loads the header of the file.
bool LibraryLoads(const kvtest::TempFolder& dir, const std::string& file)
{
    // The same file name serves each call, so only one photo at a time is under test in the
    // folder.
    const std::wstring path = Utf8ToWide(dir.Write("photo.jpg", file));
    FilterJPG filter;
    FIBITMAP* image = filter.LoadHeader(path);
    if (image)
        FreeImage_Unload(image);
    // The bitmap is already released here; its pointer is only compared with null, never followed.
    return image != nullptr;
}

// The parts of a small colour JPEG of 16 x 16 pixels (the scan's data is
// never decoded when only the header is read).
const std::string Soi = "\xFF\xD8";
// The explicit count of 14 is needed because the text holds zero bytes: without it the string
// would end after "JFIF". Exif below gives its 16 bytes for the same reason.
const std::string Jfif = Segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const std::string Exif = Segment(0xE1, std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\0", 16));
// The first byte holds the precision in its upper four bits and the table number in its lower
// four. Zero means 8-bit values for table 0, so 64 bytes follow; the case with 0x10 there needs
// 128.
const std::string Quant = Segment(0xDB, std::string(1, '\0') + std::string(64, '\x10'));
// Precision 8, height 16, width 16, then three components of three bytes each: id, sampling
// (horizontal and vertical in four bits each) and quantisation table. That is 6 + 3 * 3 = 15
// bytes.
const std::string Frame = Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0}));
// A Huffman table: its class and number, one code of each of the lengths
// given by codes (1 to 16), and those codes' values.
std::string HuffmanTable(int id, std::initializer_list<int> codes)
{
    // The result has 1 + 16 bytes and one more per code: {2, 3} sets the counts of lengths 2 and 3
    // to one each and gives 19 bytes. A length outside 1 to 16 would index past the counts.
    std::string counts(16, '\0');
    std::string values;
    for (int length : codes) {
        ++counts[static_cast<std::size_t>(length - 1)];
        // The size is taken before the byte is added, so the values run 0, 1, 2 and so on. With
        // the short lists used here they stay within the 15 allowed for a DC table.
        values += static_cast<char>(values.size());
    }
    return static_cast<char>(id) + counts + values;
}

// The upper four bits of the id are the class: 0x00 is DC table 0 and 0x10 is AC table 0, the two
// that ScanHead selects for its three components.
const std::string Huffman = Segment(0xC4, HuffmanTable(0x00, {2}) + HuffmanTable(0x10, {2, 3}));
// Three pairs of component id and table numbers, then the spectrum 0 to 63 and no successive
// approximation, as a sequential scan must have. The ids have to match those in Frame.
const std::string ScanHead = Segment(0xDA, Bytes({3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0}));
// FF 00 is a stuffed data byte and no marker; FF D9 ends the image. The count keeps the zero byte
// in the string.
const std::string Pixels("\x12\x34\x56\xFF\x00\x78\xFF\xD9", 8);

// A case replaces only the part it is about. The tables come before the frame and the scan comes
// last, so extra segments can be added to the tables argument.
std::string Photo(const std::string& frame = Frame, const std::string& scan = ScanHead,
                  const std::string& tables = Quant + Huffman)
{
    return Soi + Jfif + Exif + tables + frame + scan + Pixels;
}

} // namespace

TEST(JpegHeaderCheck, PlainOrLeftToTheLibrary)
{
    // The single component has id 7 in both the frame and the scan: the id is free as long as the
    // two agree.
    const std::string grey = Segment(0xC0, Bytes({8, 0, 16, 0, 16, 1, 7, 0x11, 0}));
    const std::string greyScan = Segment(0xDA, Bytes({1, 7, 0x00, 0, 63, 0}));
    struct Case {
        const char* what;
        std::string file;
        // True also demands that the image library loads the file. False asks nothing of the
        // library, which may still load it.
        bool plain;
    };
    // Frame.substr(4) drops the marker and length, so Segment can wrap the same body under another
    // marker. Cut tables rest on their size of 17 bytes plus one per code: {2, 2, 2} gives 20, so
    // substr(0, 19) and 0x10 turn the third value into 16; {2, 2} gives 19, so substr(0, 18)
    // leaves two codes with one value. {1, 1} needs the codes 0 and 1, but JPEG reserves the
    // all-ones code. 0xFF, 0xDD is a width of 65501, one over libjpeg's limit.
    const Case cases[] = {
        {"a colour photo", Photo(), true},
        {"a grey photo", Photo(grey, greyScan), true},
        {"an extended sequential frame", Photo(Segment(0xC1, Frame.substr(4))), true},
        {"a restart interval", Photo(Frame, ScanHead, Quant + Huffman + Segment(0xDD, Bytes({0, 4}))), true},
        {"comments and other segments", Soi + Segment(0xFE, "hello") + Segment(0xE2, "ICC") + Quant + Frame + Huffman + ScanHead + Pixels, true},

        {"no scan", Soi + Jfif + Quant + Frame + Huffman + "\xFF\xD9", false},
        {"the scan before the frame", Soi + Quant + Huffman + ScanHead + Frame + Pixels, false},
        {"two frames", Photo(Frame + Frame), false},
        {"fill bytes before a marker", Soi + Jfif + "\xFF" + Quant + Frame + Huffman + ScanHead + Pixels, false},
        {"a stray byte between segments", Soi + Jfif + "x" + Quant + Frame + Huffman + ScanHead + Pixels, false},
        {"a restart marker in the header", Soi + "\xFF\xD0" + Quant + Frame + Huffman + ScanHead + Pixels, false},
        {"a second start of image", Soi + Soi + Quant + Frame + Huffman + ScanHead + Pixels, false},
        {"a lossless frame", Photo(Segment(0xC3, Frame.substr(4))), false},
        {"an arithmetic-coded frame", Photo(Segment(0xC9, Frame.substr(4))), false},
        {"12-bit samples", Photo(Segment(0xC0, Bytes({12, 0, 16, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0}))), false},
        {"no height", Photo(Segment(0xC0, Bytes({8, 0, 0, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0}))), false},
        {"wider than a decoder takes", Photo(Segment(0xC0, Bytes({8, 0, 16, 0xFF, 0xDD, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0}))), false},
        {"four components", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 4, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0}))), false},
        {"a frame shorter than its components", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 0}))), false},
        {"sampling 0", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x02, 0, 2, 0x11, 0, 3, 0x11, 0}))), false},
        {"sampling 3", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x31, 0, 2, 0x11, 0, 3, 0x11, 0}))), false},
        {"quantisation table 4", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x22, 4, 2, 0x11, 0, 3, 0x11, 0}))), false},
        {"one component id twice", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x22, 0, 1, 0x11, 0, 3, 0x11, 0}))), false},
        {"a scan of an unknown component", Photo(Frame, Segment(0xDA, Bytes({3, 1, 0, 2, 0, 9, 0, 0, 63, 0}))), false},
        {"a progressive photo", Photo(Segment(0xC2, Frame.substr(4)), Segment(0xDA, Bytes({3, 1, 0, 2, 0, 3, 0, 0, 0, 1}))), false},
        {"a scan of some of the components", Photo(Frame, Segment(0xDA, Bytes({1, 1, 0, 0, 63, 0}))), false},
        {"a scan of part of the spectrum", Photo(Frame, Segment(0xDA, Bytes({3, 1, 0, 2, 0, 3, 0, 0, 5, 0}))), false},
        {"a scan with an undefined Huffman table", Photo(Frame, Segment(0xDA, Bytes({3, 1, 0, 2, 0x01, 3, 0, 0, 63, 0}))), false},
        {"a component without its quantisation table", Photo(Segment(0xC0, Bytes({8, 0, 16, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}))), false},
        {"a DC value over 15", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x00, {2, 2, 2}).substr(0, 19) + "\x10" + HuffmanTable(0x10, {2, 3}))), false},
        {"more codes than their length holds", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x00, {1, 1}) + HuffmanTable(0x10, {2, 3}))), false},
        {"an unused table that does not build", Photo(Frame, ScanHead, Quant + Huffman + Segment(0xC4, HuffmanTable(0x02, {1, 1}))), true},
        {"a scan of one component twice", Photo(Frame, Segment(0xDA, Bytes({2, 1, 0, 1, 0, 0, 63, 0}))), false},
        {"a scan of more components than the frame", Photo(grey, ScanHead), false},
        {"a scan header of the wrong length", Photo(Frame, Segment(0xDA, Bytes({3, 1, 0, 2, 0, 3, 0, 0, 63}))), false},
        {"16-bit quantisation values", Photo(Frame, ScanHead, Segment(0xDB, std::string(1, '\x10') + std::string(128, '\x01')) + Huffman), false},
        {"quantisation table 4", Photo(Frame, ScanHead, Segment(0xDB, std::string(1, '\x04') + std::string(64, '\x10')) + Huffman), false},
        {"a short quantisation table", Photo(Frame, ScanHead, Segment(0xDB, std::string(1, '\0') + std::string(63, '\x10')) + Huffman), false},
        {"Huffman table 4", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x04, {2}))), false},
        {"a Huffman class 2", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x20, {2}))), false},
        {"more Huffman codes than values", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x00, {2, 2}).substr(0, 18))), false},
        {"a Huffman table cut short", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x00, {2}).substr(0, 5))), false},
        {"two Huffman tables in one segment", Photo(Frame, ScanHead, Quant + Segment(0xC4, HuffmanTable(0x00, {2}) + HuffmanTable(0x01, {1, 2}) + HuffmanTable(0x10, {2, 3}))), true},
        {"a restart interval of 3 bytes", Photo(Frame, ScanHead, Quant + Huffman + Segment(0xDD, Bytes({0, 4, 0}))), false},
        {"arithmetic conditioning", Photo(Frame, ScanHead, Quant + Huffman + Segment(0xCC, Bytes({0, 0x10}))), false},
        {"a segment length below 2", Soi + std::string("\xFF\xE0\x00\x01", 4) + Quant + Frame + Huffman + ScanHead + Pixels, false},
        {"an unknown marker", Photo(Frame, ScanHead, Quant + Huffman + Segment(0xF1, "x")), false},
    };
    kvtest::TempFolder dir("kv-jpeg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(Plain(c.file), c.plain);
        if (c.plain) {
            EXPECT_TRUE(LibraryLoads(dir, c.file));
        }
    }
}

// Cut anywhere, a photo's header is plain only when the cut leaves it whole,
// and the image library then loads it.
TEST(JpegHeaderCheck, CutPhotosArePlainOnlyWithTheWholeHeader)
{
    kvtest::TempFolder dir("kv-jpeg");
    std::ifstream in(kvtest::TestDataPath("filters/photo/data/full.jpg"), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string and stops the test here.
    ASSERT_GT(real.size(), 500u);
    for (const std::string& whole : {Photo(), real}) {
        ASSERT_TRUE(Plain(whole));
        // The last FF DA is taken because a thumbnail inside an earlier segment may have a scan of
        // its own. Scan data cannot hold the pair, since a data byte FF is followed by 00.
        const std::size_t scan = whole.rfind("\xFF\xDA", std::string::npos);
        ASSERT_NE(scan, std::string::npos);
        // The marker's two bytes plus the segment length; the casts stop bytes over 127 from
        // turning negative. In Photo() the scan marker is at 169 and its length is 12, so the
        // header ends at 183 of 191 bytes.
        const std::size_t headerEnd = scan + 2 + ((unsigned char)whole[scan + 2] << 8 | (unsigned char)whole[scan + 3]);
        // Runs from the empty file to the uncut one, both included.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            SCOPED_TRACE(length);
            const std::string cut = whole.substr(0, length);
            // One byte short of headerEnd must already fail, while a file without any scan data
            // must pass.
            ASSERT_EQ(Plain(cut), length >= headerEnd);
            if (length >= headerEnd) {
                ASSERT_TRUE(LibraryLoads(dir, cut));
            }
        }
    }
}
