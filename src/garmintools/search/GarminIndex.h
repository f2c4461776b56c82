#pragma once

#include "garmintools/search/AddressResult.h"
#include "garmintools/search/MdrSectionTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GarminFindHelper;
class GarminSubImage;
class IGarminDebugZip;
class MdrCityCursor;
class MdrCountryIndexCursor;
class MdxFile;
namespace HouseLocator {
struct Work;
}

// The search index of a loaded map set: products of one MDR subfile, the
// map numbers of its map set (from an MPS subfile or a folder's MDX file)
// and the loaded tiles, so that an MDR map index leads to its tile.
// Products nest while the map loads; the tiles belong to the map.
class GarminIndex {
public:
    // A name pattern of a search; an empty one matches every name.
    class Expression {
    public:
        virtual ~Expression() = default;
        virtual bool IsEmpty() const = 0;
        virtual bool Match(const std::wstring& text) const = 0;
    };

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

    // Hands every address of the matching countries, cities and streets (or,
    // without a street, the cities) to the helper, nearest house number to
    // houseNumber first; answers how many. Ends when the helper cancels or
    // refuses a hit. work, when given, is told what locating the houses on
    // the roads cost.
    std::size_t FindAddresses(GarminFindHelper& helper, const Expression& country, const Expression& city,
                              const Expression& street, std::int32_t houseNumber,
                              HouseLocator::Work* work = nullptr) const;
    // Hands one result per matching ZIP code to the helper: the mean of the
    // first points of its roads, named after the city most of them lie in.
    std::size_t FindPostcodes(GarminFindHelper& helper, const Expression& country, const Expression& zip,
                              IGarminDebugZip* debug) const;

    // "Country, ZIP City (Region), Street Number".
    static std::wstring ReportAddress(const AddressResult& result);
    // "Country ,ZIP City (Region)".
    static std::wstring ReportPostcode(const AddressResult& result);

private:
    struct ProductBuilder {
        MdrSectionTable sections;
        std::map<std::uint32_t, const GarminSubImage*> tiles;
        std::vector<std::uint32_t> mapNumbers;
    };
    std::vector<std::unique_ptr<Product>> products_;
    std::vector<std::unique_ptr<ProductBuilder>> building_;
};
