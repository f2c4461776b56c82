#include "services/tiles/TileImage.h"

#include "platform/core/PictureBytes.h"
#include "services/tiles/TileDecoders.h"
#include "services/tiles/TileWork.h"

#include <climits>
#include <vector>

namespace {

// The decoder of each format tile servers send.
struct TileDecoder {
    FREE_IMAGE_FORMAT format;
    bool (*decode)(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
};

constexpr TileDecoder Decoders[] = {
    {FIF_PNG, DecodePngTile}, {FIF_JPEG, DecodeJpegTile}, {FIF_GIF, DecodeGifTile},
    {FIF_WEBP, DecodeWebpTile}, {FIF_BMP, DecodeBmpTile},
};

// A tile body as its decoder gets it: of a web format, without the metadata
// that is dropped (Prepare makes it, its claimed sides checked against the
// budget of what is left, or says why it is refused).
struct TileBody {
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t> kept; // the bytes without their metadata
};

bool Prepare(const std::uint8_t* data, std::size_t size, TileBody& body, TileRefusal& refusal)
{
    refusal = TileRefusal();
    body.format = PictureBytes::WebFormat(data, size);
    if (body.format == FIF_UNKNOWN || size > static_cast<std::size_t>(INT_MAX)) {
        refusal.problem = TileProblem::NotAPicture;
        return false;
    }
    body.data = data;
    body.size = size;
    if (PictureBytes::DropsMetadataOf(body.format)) {
        body.kept = PictureBytes::WithoutMetadata(body.format, data, size);
        body.data = body.kept.data();
        body.size = body.kept.size();
    }
    refusal.bytes = body.size;
    if (!PictureBytes::ClaimedSize(body.format, body.data, body.size, refusal.width, refusal.height) ||
        refusal.width == 0 || refusal.height == 0) {
        refusal.problem = TileProblem::Damaged;
        return false;
    }
    if (refusal.width > PictureBytes::MaxTileSide || refusal.height > PictureBytes::MaxTileSide ||
        std::uint64_t{refusal.width} * refusal.height > PictureBytes::TilePixelBudget(body.size)) {
        refusal.problem = TileProblem::TooLarge;
        return false;
    }
    return true;
}

bool Decode(const TileBody& body, TileWork& work, TileImage& image, TileRefusal& refusal)
{
    for (const TileDecoder& decoder : Decoders) {
        if (decoder.format != body.format)
            continue;
        if (decoder.decode(body.data, body.size, work, image) && !image.pixels.empty()) {
            refusal = TileRefusal();
            return true;
        }
        break;
    }
    image = TileImage();
    refusal.problem = work.Problem() != TileProblem::None ? work.Problem() : TileProblem::Damaged;
    return false;
}

} // namespace

bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileImage& image, TileRefusal* refusal)
{
    image = TileImage();
    TileRefusal why;
    TileBody body;
    if (!Prepare(data, size, body, why)) {
        if (refusal != nullptr)
            *refusal = why;
        return false;
    }
    TileWork work(PictureBytes::TilePixelBudget(body.size));
    const bool decoded = Decode(body, work, image, why);
    if (refusal != nullptr)
        *refusal = why;
    return decoded;
}

bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image,
                     TileRefusal* refusal)
{
    image = TileImage();
    TileRefusal why;
    TileBody body;
    const bool decoded = Prepare(data, size, body, why) && Decode(body, work, image, why);
    if (refusal != nullptr)
        *refusal = why;
    return decoded;
}

std::wstring DescribeTileRefusal(const TileRefusal& refusal)
{
    const std::wstring size = std::to_wstring(refusal.width) + L" \u00D7 " + std::to_wstring(refusal.height);
    switch (refusal.problem) {
    case TileProblem::None:
        return {};
    case TileProblem::NotAPicture:
        return L"no PNG, JPEG, GIF, WebP or BMP picture";
    case TileProblem::TooLarge:
        if (refusal.width > PictureBytes::MaxTileSide || refusal.height > PictureBytes::MaxTileSide)
            return L"the picture claims " + size + L" pixels, more than a tile may have (" +
                   std::to_wstring(PictureBytes::MaxTileSide) + L" \u00D7 " +
                   std::to_wstring(PictureBytes::MaxTileSide) + L")";
        return L"the picture claims " + size + L" pixels, more than its " + std::to_wstring(refusal.bytes) +
               L" bytes can hold";
    case TileProblem::TooMuchMemory:
        return L"the picture of " + size + L" pixels needs more memory to decode than its " +
               std::to_wstring(refusal.bytes) + L" bytes allow";
    case TileProblem::Cut:
        return L"the picture is cut short";
    case TileProblem::TooMuchWork:
        return L"the picture takes more work to decode than a tile may";
    case TileProblem::Damaged:
        return L"the picture is damaged";
    }
    return {};
}
