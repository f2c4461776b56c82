#pragma once

#include "garmin/img/GarminLabel.h"
#include "garmin/img/GarminSubfile.h"
#include "garmin/img/LblFile.h"
#include "garmin/img/SubfileHeaders.h"
#include "garmin/img/TreFile.h"
#include "platform/memory/MemMapFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One tile of an IMG container: its subfiles as views into memory and the
// parsed TRE. Made by a factory of GarminImgFile; its views point into the
// image's mapping (complete image, which must stay open) or into mappings
// the tile holds itself (tiled image).
class RgnObject;
struct GarminPosition;

class GarminSubImage {
public:
    // The tile name is the 8 name bytes as a little-endian 64-bit value.
    explicit GarminSubImage(std::uint64_t tileName);
    ~GarminSubImage();
    GarminSubImage(const GarminSubImage&) = delete;
    GarminSubImage& operator=(const GarminSubImage&) = delete;

    std::uint64_t GetTileNameValue() const { return tileName_; }
    // The 8 characters of the tile name.
    std::string GetTileName() const;

    // Takes a subfile when it passes the checks every subfile gets: at least
    // 21 bytes; except for MPS a header length no larger than the subfile and
    // no lock flag (read only when the header length covers it). A type
    // already taken is not replaced. The tile keeps the mapping, if any, only
    // when the subfile is taken. True when taken. The checks and the parse of
    // the header read from head, a copy of the subfile's first
    // min(size, HeadSize) bytes or more, when one is given, else from data.
    bool Attach(GarminSubfileType type, const std::uint8_t* data, std::size_t size,
        std::unique_ptr<CMemMapFile> mapping = nullptr, GarminSubfileView head = {});

    // Attach for the subfile at [pos, pos + size) of a mapped file's view,
    // or for a subfile mapped alone (its window, which the tile keeps). The
    // header is read from the file rather than through the mapping: creating
    // a tile then maps none of the file's pages (a touch would map all the
    // cached pages around the one touched), so opening a large map set costs
    // no memory until its objects are read. An MPS subfile, which the search
    // index reads whole at opening, is read into the tile when it is small.
    bool AttachMapped(GarminSubfileType type, const CMemMapFile& file, std::size_t pos, std::size_t size);
    bool AttachMapped(GarminSubfileType type, std::unique_ptr<CMemMapFile> window);

    // Bytes of a subfile's start that the tile reads when it takes it: the
    // header and, usually, the tables the TRE parse reads.
    static constexpr std::size_t HeadSize = 4096;
    // Bytes of a NOD or MDR subfile's start the tile keeps a copy of (see
    // GetHead).
    static constexpr std::size_t KeptHeadSize = 512;
    // An MPS subfile up to this size is read into the tile whole (see
    // AttachMapped).
    static constexpr std::size_t KeptMpsSize = 1 << 20;

    const TreFile* GetTre() const { return tre_.get(); }
    // The view of a subfile other than TRE, or null.
    const GarminSubfileView* GetSubfile(GarminSubfileType type) const;
    const GarminSubfileView* GetRgn() const { return GetSubfile(GarminRgn); }
    const GarminSubfileView* GetLbl() const { return GetSubfile(GarminLbl); }
    const GarminSubfileView* GetNet() const { return GetSubfile(GarminNet); }
    const GarminSubfileView* GetNod() const { return GetSubfile(GarminNod); }
    const GarminSubfileView* GetMdr() const { return GetSubfile(GarminMdr); }
    const GarminSubfileView* GetMps() const { return GetSubfile(GarminMps); }
    // A copy of the first min(size, KeptHeadSize) bytes of the NOD or MDR
    // subfile, made when the tile took it: the router and the search index
    // read these headers when a map opens, and reading them from the copy
    // maps none of the file. Empty for other types or without the subfile.
    GarminSubfileView GetHead(GarminSubfileType type) const;
    // The reader of the LBL subfile: label texts, tables and cities.
    const LblFile& GetLblFile() const { return lblFile_; }
    const LblHeader& GetLblHeader() const { return lblFile_.GetHeader(); }
    const NetRoadArea& GetNetRoadArea() const { return netRoads_; }
    const RgnHeader& GetRgnHeader() const { return rgn_; }

    // The TRE's most general level with objects; 0 without TRE.
    unsigned GetFirstLevel() const { return tre_ ? tre_->GetFirstLevel() : 0; }

    // The tile's TYP subfile.
    bool GetTyp(const std::uint8_t*& data, std::size_t& size) const;

    // The indexed point with the 1-based index in the subdivision with the
    // 1-based number.
    bool FindIndexedPoint(RgnObject& object, unsigned subdivisionNumber, unsigned pointIndex) const;

    // Kinds of the standard object ranges, and of the extended ones.
    enum RgnKind : unsigned { RgnPoints = 0, RgnIndexedPoints = 1, RgnPolylines = 2, RgnPolygons = 3 };
    enum ExtendedKind : unsigned { ExtendedPolygons = 0, ExtendedPolylines = 1, ExtendedPoints = 2 };
    // The bytes of one kind of standard objects of a subdivision, clipped to
    // the subdivision's area inside the object data (possibly empty). False
    // when the subdivision lacks the kind or does not exist.
    bool GetSubdivisionRgnRange(const std::uint8_t*& start, const std::uint8_t*& end, unsigned level, unsigned index,
        RgnKind kind, const std::uint8_t* subdivision = nullptr) const;
    // Bytes of the subdivision's objects in the object data area.
    std::uint64_t GetSubdivisionRgnSize(unsigned level, unsigned index) const;
    // The bytes of one kind of extended objects of a subdivision, clipped
    // to its section.
    bool GetExtendedRange(const std::uint8_t*& start, const std::uint8_t*& end, unsigned level, unsigned index,
        ExtendedKind kind) const;

private:
    bool AttachRead(GarminSubfileType type, const CMemMapFile& file, std::size_t pos, std::size_t size,
        std::unique_ptr<CMemMapFile> window);

    std::uint64_t tileName_;
    std::unique_ptr<TreFile> tre_;
    std::array<GarminSubfileView, GarminSubfileTypeCount> views_{};
    std::array<std::unique_ptr<CMemMapFile>, GarminSubfileTypeCount> mappings_;
    std::array<std::vector<std::uint8_t>, GarminSubfileTypeCount> heads_;
    std::vector<std::uint8_t> mps_;  // the MPS subfile read from the file
    LblFile lblFile_{*this};
    NetRoadArea netRoads_;
    RgnHeader rgn_;
};
