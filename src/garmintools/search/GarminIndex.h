#pragma once

#include "garmintools/search/MdrSectionTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GarminSubImage;
class MdxFile;

// The search index of a loaded map set: products of one MDR subfile, the
// map numbers of its map set (from an MPS subfile or a folder's MDX file)
// and the loaded tiles, so that an MDR map index leads to its tile.
// Products nest while the map loads; the tiles belong to the map.
class GarminIndex {
public:
    struct Product {
        MdrSectionTable sections;
        std::vector<const GarminSubImage*> tiles;  // one per map number; null when not loaded
    };

    void BeginProduct();
    // Always true.
    bool AddTile(const GarminSubImage& tile);
    // False when the current product has map numbers already or the file is
    // not open.
    bool AddMdx(const MdxFile& mdx);
    // Keeps the current product only with an MDR subfile, map numbers and tiles.
    void EndProduct();
    void Clear();

    bool HasProducts() const { return !products_.empty(); }
    const std::vector<std::unique_ptr<Product>>& GetProducts() const { return products_; }
    // The tile of a 1-based map index, or null.
    static const GarminSubImage* TileOfMapIndex(const Product& product, std::uint32_t mapIndex);
    // A tile's number: its name read as a decimal number.
    static std::uint32_t TileNumber(const GarminSubImage& tile);

private:
    struct ProductBuilder {
        MdrSectionTable sections;
        std::map<std::uint32_t, const GarminSubImage*> tiles;
        std::vector<std::uint32_t> mapNumbers;
    };
    std::vector<std::unique_ptr<Product>> products_;
    std::vector<std::unique_ptr<ProductBuilder>> building_;
};
