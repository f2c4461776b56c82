#pragma once

#include "app/docapi/ElevationSource.h"
#include "prefs/sheet/PrefPage.h"
#include "services/elevation/ElevationSources.h"

#include <span>
#include <string>

class CPrefProxy;
class CPrefTop50Map;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

// "Elevation": how ascent and descent are computed, the SRTM folders, and
// the elevation sources in the user's order, each on or off, with a test of
// the caret row's source built from the values entered on this page, the
// Proxy page and the Raster Map page.
class CPrefElevation : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 196;

    // factory: how the test makes a source, asked with the source's row in
    // sources as its number (empty: the row makes it). sources: the sources
    // listed, each keeping its order word under its key (empty: the
    // program's table).
    CPrefElevation(AppSettings& copy, const CPrefProxy* proxy, const CPrefTop50Map* rasterMap,
                   GeoElevServerFactory factory = {}, std::span<const ElevationSourceEntry> sources = {});
    ~CPrefElevation() override;

    bool OnKillActive() override;
    void OnOK() override;

    // Fills the source list from the record: by rank, equal ranks in the
    // order of the sources' rows; the caret on the first row.
    void FillSourceList(const AppSettings& settings);
    // Tests the caret row's source and says whether it answers.
    void OnTest();

    // The row text of a source (0 to 7).
    static std::wstring SourceText(int source);

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void MoveCaretRow(int step);
    void OnModelDefault();
    void OnSourcesDefault();

    const CPrefProxy* m_proxy;
    const CPrefTop50Map* m_rasterMap;
    GeoElevServerFactory m_factory;
    std::span<const ElevationSourceEntry> m_table;
    QLineEdit* m_threshold = nullptr;
    QLineEdit* m_distance = nullptr;
    QLineEdit* m_sampleLimit = nullptr;
    QLineEdit* m_srtm1 = nullptr;
    QLineEdit* m_srtm3 = nullptr;
    QListWidget* m_sources = nullptr;
    QCheckBox* m_smooth = nullptr;
    QSpinBox* m_timeout = nullptr;
    QLineEdit* m_account = nullptr;
};
