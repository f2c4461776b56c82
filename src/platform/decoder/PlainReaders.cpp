/*
 * Owns the heap rows of a plain picture and looks up the reader pair for an image library format.
 */
#include "platform/decoder/PlainReaders.h"

#include "platform/decoderprotocol/DecoderProtocol.h"

#include <FreeImage.h>

#include <cstdlib>

namespace {

struct Row {
    FREE_IMAGE_FORMAT format;
    PlainReaders readers;
};

constexpr Row Readers[] = {
    {FIF_JPEG, {ReadPlainJpegHeader, ReadPlainJpeg}},
    {FIF_PNG, {ReadPlainPngHeader, ReadPlainPng}},
};

} // namespace

PlainPicture::~PlainPicture()
{
    // After Keep this is null and frees nothing, so rows handed over survive.
    std::free(bits_);
}

bool PlainPicture::Allocate(std::uint32_t w, std::uint32_t h, std::uint32_t depth)
{
    std::free(bits_);
    bits_ = nullptr;
    width = w;
    height = h;
    bpp = depth;
    pitch = decoder::Pitch(w, depth);
    // Widened before multiplying: a pitch of 60000 over 80000 rows is 4.8 billion bytes, past 32
    // bits.
    const std::size_t bytes = std::size_t{pitch} * h;
    if (bytes == 0)
        return false;
    bits_ = static_cast<std::uint8_t*>(std::malloc(bytes));
    return bits_ != nullptr;
}

PlainReaders PlainReadersFor(int format)
{
    for (const Row& row : Readers)
        if (row.format == format)
            return row.readers;
    return {};
}
