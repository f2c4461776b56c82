#pragma once

#include "mapview/core/Sheetline.h"

#include <string>
#include <vector>

class Top50Sheet;
class Top50Header;

// The outline of a raster sheet: the bounding rectangle of its present tiles
// as four corners (none when no tile is present), with the caption
// "[Raster] name (1:scale)".
class Top50MapSheetline : public Sheetline {
public:
    explicit Top50MapSheetline(const Top50Sheet& sheet);

    std::size_t GetVertexCount() const override { return vertices_.size() / 2; }
    bool GetVertex(std::size_t index, double* latitude, double* longitude) const override;

    // The sheet the outline belongs to (its loaded header).
    const Top50Header* GetSheet() const override { return header_; }
    const std::wstring& GetCaption() const override { return caption_; }

private:
    const Top50Header* header_;
    std::wstring caption_;
    std::vector<double> vertices_;  // latitude, longitude per vertex
};
