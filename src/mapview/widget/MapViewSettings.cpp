/*
 * Works out what the map view asks of its stored settings: whether the home position is usable,
 * the time for the item drawing limit, and whether a paint goes to a printer.
 */
#include "mapview/widget/MapViewSettings.h"

#include <QPaintDevice>
#include <QPainter>

#include <chrono>

bool CMapViewSettings::IsHomePositionValid() const
{
    // A NaN fails these comparisons and so counts as invalid.
    return m_homePos.latitude >= -90.0 && m_homePos.latitude <= 90.0 && m_homePos.longitude >= -180.0 &&
           m_homePos.longitude <= 180.0;
}

std::uint64_t CMapViewSettings::Ticks() const
{
    if (m_tickSource)
        return m_tickSource();
    // Steady, so setting the system time does not disturb measured spans.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

bool CMapViewSettings::IsPrinting(const QPainter* painter) const
{
    return m_printing || (painter && painter->device() && painter->device()->devType() == QInternal::Printer);
}
