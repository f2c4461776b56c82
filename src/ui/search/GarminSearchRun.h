#pragma once

#include "garmintools/search/GarminSearchMatcher.h"

#include <cfloat>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class GarminHitList;
class IDocProgress;

// The matcher the Garmin map search page holds: the search state the page
// sets before a search (GarminSearchMatcher), the hits of the last search,
// their range of distances and, while a search runs, its progress window.
// Whenever the window can show, the hits found since the last time join the
// list and the status, and the window's Cancel is asked; the search calls
// nothing of the page.
class GarminSearchRun final : public GarminSearchMatcher {
public:
    GarminSearchRun();
    ~GarminSearchRun() override;
    GarminSearchRun(const GarminSearchRun&) = delete;
    GarminSearchRun& operator=(const GarminSearchRun&) = delete;

    const std::vector<Hit>& GetHits() const { return m_hits; }
    // The list that shows the hits; made on GetHits(), so set after the start.
    void ShowIn(GarminHitList* rows) { m_rows = rows; }

    // Forgets the hits of the last search.
    void Clear();
    // A search starts with its progress window (the status shows at once).
    void Begin(std::unique_ptr<IDocProgress> progress);
    bool IsRunning() const { return m_progress != nullptr; }
    // The search is over: the status shows every hit, then the window closes.
    void Finish();
    // The search failed: the window closes.
    void Close();
    // Lets go of the window without closing it.
    void Release();

    // "Hits: n" and the range of their distances.
    std::wstring StatusText() const;

    // GarminFindHelper: the progress window's Cancel.
    bool IsCancelled() override;

protected:
    void OnHit(Hit&& hit) override;

private:
    void UpdateStatus();

    std::vector<Hit> m_hits;
    double m_smallestDistance = DBL_MAX;
    double m_largestDistance = DBL_MIN;
    GarminHitList* m_rows = nullptr;
    std::unique_ptr<IDocProgress> m_progress;
    std::size_t m_statusHits = 0; // the hits the status and the list show
};
