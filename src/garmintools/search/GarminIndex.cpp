/*
 * Gathers products while a map loads and turns each into a table from map index to tile. The
 * products being built form a stack: BeginProduct pushes, AddTile and AddMdx fill the top, and
 * EndProduct pops it, so that later tiles go to the enclosing product again. Finished products
 * keep plain pointers to the tiles and can be used only while those exist.
 */
#include "garmintools/search/GarminIndex.h"

#include "garmin/img/GarminSubImage.h"
#include "garmintools/search/MdxFile.h"
#include "garmintools/search/MpsRecordList.h"

void GarminIndex::BeginProduct() { building_.push_back(std::make_unique<ProductBuilder>()); }

std::uint32_t GarminIndex::TileNumber(const GarminSubImage& tile)
{
    // Reads up to the first character that is no digit: "0012A" gives 12, and a name without a
    // leading digit gives 0.
    std::uint32_t number = 0;
    for (char c : tile.GetTileName()) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

bool GarminIndex::AddTile(const GarminSubImage& tile)
{
    if (building_.empty())
        BeginProduct();
    ProductBuilder& product = *building_.back();
    if (tile.GetTre() || tile.GetRgn())
        product.tiles.emplace(TileNumber(tile), &tile);  // the first tile of a number wins
    if (tile.GetMdr() && product.sections.IsEmpty())
        product.sections.Read(tile);
    if (tile.GetMps() && product.mapNumbers.empty())
        MpsRecordList(tile).GetMapNumbers(product.mapNumbers);
    return true;
}

bool GarminIndex::AddMdx(const MdxFile& mdx)
{
    if (building_.empty())
        BeginProduct();
    ProductBuilder& product = *building_.back();
    return product.mapNumbers.empty() && mdx.GetMapNumbers(product.mapNumbers);
}

void GarminIndex::EndProduct()
{
    if (building_.empty())
        return;
    std::unique_ptr<ProductBuilder> builder = std::move(building_.back());
    building_.pop_back();
    if (builder->sections.IsEmpty() || builder->mapNumbers.empty() || builder->tiles.empty())
        return;
    auto product = std::make_unique<Product>();
    product->sections = builder->sections;
    for (std::uint32_t number : builder->mapNumbers) {
        const auto it = builder->tiles.find(number);
        // A tile that is not loaded still takes its place as null; skipping it would shift the
        // later ones and lead map indexes to the wrong tiles.
        product->tiles.push_back(it != builder->tiles.end() ? it->second : nullptr);
    }
    products_.push_back(std::move(product));
}

void GarminIndex::Clear()
{
    products_.clear();
    building_.clear();
}

const GarminSubImage* GarminIndex::TileOfMapIndex(const Product& product, std::uint32_t mapIndex)
{
    // Index 0 must be turned down before the subtraction, which would wrap. With three tiles,
    // index 3 gives tiles[2] and index 4 gives null.
    return mapIndex >= 1 && mapIndex <= product.tiles.size() ? product.tiles[mapIndex - 1] : nullptr;
}
