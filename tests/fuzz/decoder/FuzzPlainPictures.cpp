// The picture decoder's plain JPEG and PNG readers on any bytes, behind the
// checks the decoder makes first (the claimed size within the bytes' pixel
// budget, a JPEG's scans within their bound) and on a PNG without the
// ancillary chunks the decoder drops (the walk keeps a PNG's critical
// chunks in their order, and never grows the bytes). Nothing is read outside the
// bytes or written outside the rows (the sanitizers watch), and a picture
// read is of the size its header claims, with rows, padding and palette as
// the map import takes them. The seeds come from tests/fuzz/make_plain_picture_seeds.sh.
#include "FuzzTarget.h"

#include "platform/decoder/PlainReaders.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/picturebytes/JpegSegments.h"
#include "platform/picturebytes/PictureBytes.h"
#include "platform/picturebytes/PngChunks.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const FREE_IMAGE_FORMAT format : {FIF_JPEG, FIF_PNG}) {
        // A copy of its exact length: a read past it is a finding.
        std::vector<std::uint8_t> bytes(data, data + size);
        if (format == FIF_PNG) {
            const std::size_t kept = PngChunks::DropAncillary(bytes.data(), bytes.size());
            KV_FUZZ_CHECK(kept <= size);
            bytes.resize(kept);
            bytes.shrink_to_fit();
            // Walked again, nothing more goes.
            std::vector<std::uint8_t> again = bytes;
            KV_FUZZ_CHECK(PngChunks::DropAncillary(again.data(), again.size()) == kept);
            KV_FUZZ_CHECK(again == bytes);
        }
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (!PictureBytes::ClaimedSize(format, bytes.data(), bytes.size(), width, height) || width == 0 ||
            height == 0 || width > decoder::MaxSide || height > decoder::MaxSide ||
            std::uint64_t{width} * height > decoder::PixelBudget(bytes.size()))
            continue;
        if (format == FIF_JPEG) {
            const std::size_t scans = JpegSegments::CountScans(bytes.data(), bytes.size(), decoder::MaxScans + 1);
            if (scans > decoder::MaxScans || scans * std::uint64_t{width} * height > decoder::MaxScanPixels)
                continue;
        }
        const PlainReaders readers = PlainReadersFor(format);
        PlainHeader header;
        const bool plain = readers.header(bytes, header);
        KV_FUZZ_CHECK(!plain || (header.width == width && header.height == height));
        PlainPicture picture;
        if (!readers.picture(bytes, picture))
            continue;
        // What the header said of a plain picture holds for its rows.
        KV_FUZZ_CHECK(plain && header.bpp == picture.bpp);
        KV_FUZZ_CHECK(picture.width == width && picture.height == height);
        KV_FUZZ_CHECK(picture.bpp == 1 || picture.bpp == 4 || picture.bpp == 8 || picture.bpp == 24);
        KV_FUZZ_CHECK(picture.pitch == decoder::Pitch(width, picture.bpp));
        KV_FUZZ_CHECK(picture.palette.size() == (picture.bpp <= 8 ? std::size_t{1} << picture.bpp : 0));
        // The rows' padding is zero, as in the library's bitmaps.
        const std::size_t used = (std::size_t{width} * picture.bpp + 7) / 8;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::size_t x = used; x < picture.pitch; ++x)
                KV_FUZZ_CHECK(picture.Row(y)[x] == 0);
    }
    return 0;
}
