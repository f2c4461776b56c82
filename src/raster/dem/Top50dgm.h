#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>

class Top50Cache;
class Top50Sheet;

// Elevation sheets (map kind 1, 16-bit samples of signed metres) answering
// heights of positions. The sheet that answered last is asked first.
class Top50dgm {
public:
    Top50dgm();
    Top50dgm(const Top50dgm&) = delete;
    Top50dgm& operator=(const Top50dgm&) = delete;
    ~Top50dgm();

    // Adds every elevation sheet below the folder, each with a cache of
    // `capacity` tiles; returns how many were added.
    std::size_t Load(const std::wstring& folder, std::size_t capacity);
    // Takes an open elevation sheet unless the same object or a sheet of the
    // same name is loaded (then the sheet stays with the caller).
    bool AddSheet(std::unique_ptr<Top50Sheet>& sheet, std::size_t capacity);
    void Clear();
    // Bilinear height from the first sheet whose needed samples are all there.
    bool GetElevation(double latitude, double longitude, double& metres);
    // Whether a sheet holds the position, with heights there or not.
    bool Covers(double latitude, double longitude) const;
    std::size_t GetSheetCount() const { return caches_.size(); }

    // The value of a sample without data.
    static constexpr int NoData = -32768;

private:
    std::list<std::unique_ptr<Top50Cache>> caches_;
};
