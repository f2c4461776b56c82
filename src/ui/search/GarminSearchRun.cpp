#include "ui/search/GarminSearchRun.h"

#include "app/docapi/DocUi.h"
#include "ui/search/GarminHitList.h"

#include <QString>

#include <algorithm>
#include <utility>

GarminSearchRun::GarminSearchRun() = default;

GarminSearchRun::~GarminSearchRun() = default;

void GarminSearchRun::Clear()
{
    m_hits.clear();
    m_smallestDistance = DBL_MAX;
    m_largestDistance = DBL_MIN;
}

void GarminSearchRun::Begin(std::unique_ptr<IDocProgress> progress)
{
    m_statusHits = 0;
    m_progress = std::move(progress);
    UpdateStatus();
}

void GarminSearchRun::Finish()
{
    if (m_progress && m_statusHits != m_hits.size())
        UpdateStatus();
    Close();
}

void GarminSearchRun::Close()
{
    if (m_progress)
        m_progress->Close();
    m_progress.reset();
}

void GarminSearchRun::Release() { m_progress.reset(); }

bool GarminSearchRun::IsCancelled()
{
    // The hits so far join the list and the status before the window gets
    // its events: that is when either can show.
    if (m_statusHits != m_hits.size()) {
        if (m_rows != nullptr)
            m_rows->Flush();
        UpdateStatus();
        m_statusHits = m_hits.size();
    }
    return m_progress && m_progress->PumpMessages();
}

void GarminSearchRun::OnHit(Hit&& hit)
{
    // Kept, not listed yet: the list takes the new hits whenever the window
    // can show them (IsCancelled) and at the end, never rebuilding what it
    // has, so a corridor search (no hit limit) stays linear in its hits.
    // The texts are taken, not copied.
    m_smallestDistance = std::min(m_smallestDistance, hit.distance);
    m_largestDistance = std::max(m_largestDistance, hit.distance);
    m_hits.push_back(std::move(hit));
}

std::wstring GarminSearchRun::StatusText() const
{
    if (m_hits.empty())
        return L"Hits: 0";
    return QString::asprintf("Hits: %i\nDistance: %.1f km - %.1f km", static_cast<int>(m_hits.size()),
                             m_smallestDistance / 1000.0, m_largestDistance / 1000.0)
        .toStdWString();
}

void GarminSearchRun::UpdateStatus()
{
    if (m_progress)
        m_progress->SetProgress(StatusText(), 0);
}
