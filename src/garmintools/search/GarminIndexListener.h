#pragma once

#include "garmin/set/GarminSetListener.h"

class GarminIndex;

// Builds a search index from a Garmin map set while it loads: its products,
// its map folders' MDX files and its tiles; the index empties when the set
// closes.
class GarminIndexListener : public GarminSetListener {
public:
    explicit GarminIndexListener(GarminIndex& index) : index_(index) {}

    void BeginProduct() override;
    void EndProduct() override;
    bool AddMdx(const std::wstring& path) override;
    void AddTile(const GarminSubImage& tile) override;
    void Close() override;

private:
    GarminIndex& index_;
};
