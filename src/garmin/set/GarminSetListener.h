#pragma once

#include <string>

class GarminSubImage;

// Told by a Garmin map set while it loads: what indexes the maps (the
// search index, the road router) builds its tables from these calls.
// Products nest: the whole specification is one, a folder and a file with
// several tiles each another one inside it.
class GarminSetListener {
public:
    virtual ~GarminSetListener() = default;
    virtual void BeginProduct() {}
    virtual void EndProduct() {}
    // An MDX file of a map folder, offered before the folder's tiles; true
    // when it was taken, and no further one of the folder is offered.
    virtual bool AddMdx(const std::wstring& path)
    {
        (void)path;
        return false;
    }
    // A tile that stays in the set; it lives until the set closes.
    virtual void AddTile(const GarminSubImage& tile) { (void)tile; }
    // The set closes: its tiles go.
    virtual void Close() {}
};
