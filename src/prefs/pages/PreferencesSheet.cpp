/*
 * Builds the preferences sheet from one table, whose row order fixes both the page index and the
 * order of construction. PreferencePages gives out the table's ids and titles without making a
 * page, while MakePreferencesSheet runs each row's maker on the same settings copy. Makers pass
 * pointers to earlier pages through SiblingPages, so a page that is read by others must stand
 * above its readers. RunPreferencesSheet wraps this in a modal run and reports the result.
 */
#include "prefs/pages/PreferencesSheet.h"

#include "prefs/pages/PrefCalibration.h"
#include "prefs/pages/PrefDevice.h"
#include "prefs/pages/PrefDiagrams.h"
#include "prefs/pages/PrefElevation.h"
#include "prefs/pages/PrefGarminMap.h"
#include "prefs/pages/PrefGeoSearch.h"
#include "prefs/pages/PrefGeneral.h"
#include "prefs/pages/PrefGestures.h"
#include "prefs/pages/PrefImportExport.h"
#include "prefs/pages/PrefKeyboard.h"
#include "prefs/pages/PrefMouse.h"
#include "prefs/pages/PrefPrinting.h"
#include "prefs/pages/PrefProxy.h"
#include "prefs/pages/PrefReliefShading.h"
#include "prefs/pages/PrefRouting.h"
#include "prefs/pages/PrefStyle.h"
#include "prefs/pages/PrefTop50Map.h"
#include "prefs/pages/PrefUnits.h"
#include "prefs/pages/PrefUpdate.h"
#include "prefs/pages/PrefWorldMap.h"
#include "prefs/sheet/TreePropSheet.h"

namespace {

// The pages that siblings read: the Raster Map page (its base folder) and the
// Proxy page (its three values), made before their readers.
struct SiblingPages {
    // Null until the Raster Map row, index 4, has run.
    CPrefTop50Map* rasterMap = nullptr;
    // Null until the Proxy row, index 10, has run; the Online Search, Elevation and Update rows
    // read it later.
    CPrefProxy* proxy = nullptr;
};

// One page of the sheet: what the sheet shows of it and how it is made.
struct PageRow {
    // Repeats what the page itself passes to CPrefPage, as with 166 and "World Map", so a change
    // has to be made in both places.
    PrefPageInfo info;
    // A plain function pointer, so the lambdas in the table cannot capture; what they need comes
    // in through the parameters.
    CPrefPage* (*make)(AppSettings& copy, const PrefSheetContext& context, SiblingPages& siblings);
};

using Copy = AppSettings&;
using Context = const PrefSheetContext&;
using Siblings = SiblingPages&;

// The sheet's pages in their order.
const std::array<PageRow, PreferencePageCount> Rows{{
    {{173, L"General"},
     [](Copy c, Context x, Siblings) -> CPrefPage* { return new CPrefGeneral(c, x.profileLocation); }},
    {{253, L"Style"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefStyle(c); }},
    {{169, L"Units"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefUnits(c); }},
    {{166, L"World Map"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefWorldMap(c); }},
    {{167, L"Raster Map"},
     [](Copy c, Context, Siblings s) -> CPrefPage* { return s.rasterMap = new CPrefTop50Map(c); }},
    {{212, L"Garmin Map"}, [](Copy c, Context x, Siblings) -> CPrefPage* { return new CPrefGarminMap(c, x.profile); }},
    {{262, L"Mouse Buttons"},
     [](Copy c, Context x, Siblings) -> CPrefPage* { return new CPrefMouse(c, x.keyToShortcut); }},
    {{156, L"Mouse Gestures"},
     [](Copy c, Context x, Siblings) -> CPrefPage* { return new CPrefGestures(c, x.profile); }},
    {{174, L"Keyboard Shortcuts"},
     [](Copy c, Context x, Siblings) -> CPrefPage* { return new CPrefKeyboard(c, x.profile, x.keyToShortcut); }},
    {{164, L"Printing"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefPrinting(c); }},
    {{176, L"Proxy"}, [](Copy c, Context, Siblings s) -> CPrefPage* { return s.proxy = new CPrefProxy(c); }},
    {{177, L"Data Transfer/Live Tracking"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefDevice(c); }},
    {{192, L"Online Search"},
     [](Copy c, Context x, Siblings s) -> CPrefPage* { return new CPrefGeoSearch(c, s.proxy, x.placeSources); }},
    {{194, L"Calibration/Download"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefCalibration(c); }},
    {{287, L"Diagrams"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefDiagrams(c); }},
    {{196, L"Elevation"},
     [](Copy c, Context x, Siblings s) -> CPrefPage* {
         // Needs both siblings. At index 15 it comes after Raster Map and Proxy; moved above
         // either, it would be given a null pointer.
         return new CPrefElevation(c, s.proxy, s.rasterMap, x.elevationFactory, x.elevationSources);
     }},
    {{316, L"Relief Shading"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefReliefShading(c); }},
    {{110, L"Routing"}, [](Copy c, Context x, Siblings) -> CPrefPage* { return new CPrefRouting(c, x.profile); }},
    {{286, L"Update"},
     [](Copy c, Context x, Siblings s) -> CPrefPage* { return new CPrefUpdate(c, s.proxy, x.updaterFactory); }},
    {{315, L"Import/Export"}, [](Copy c, Context, Siblings) -> CPrefPage* { return new CPrefImportExport(c); }},
}};

} // namespace

const std::array<PrefPageInfo, PreferencePageCount>& PreferencePages()
{
    // Filled once, on the first call, and kept for the life of the program, so callers may hold on
    // to the reference.
    static const std::array<PrefPageInfo, PreferencePageCount> pages = [] {
        std::array<PrefPageInfo, PreferencePageCount> infos{};
        for (std::size_t i = 0; i < Rows.size(); ++i)
            infos[i] = Rows[i].info;
        return infos;
    }();
    return pages;
}

std::unique_ptr<TreePropSheet::CTreePropSheet> MakePreferencesSheet(QWidget* parent, AppSettings& copy, int startPage,
                                                                     const PrefSheetContext& context)
{
    // The pages keep a reference to the copy, so the copy must outlive the returned sheet.
    auto sheet = std::make_unique<TreePropSheet::CTreePropSheet>(L"Preferences", parent);
    sheet->SetTreeOptions(true, true, false);
    sheet->SetTreeColumnWidth(200);
    // Needed only while the rows run: the makers pass on the page pointers, not this struct.
    SiblingPages siblings;
    // Table order is the order in which pages are added, which keeps a page's index equal to its
    // index in PreferencePages().
    for (const PageRow& row : Rows)
        sheet->AddPage(row.make(copy, context, siblings));
    // With twenty pages 0 to 19 are valid; -1 or 20, perhaps from a stored value, opens page 0.
    sheet->SetStartPage(startPage >= 0 && startPage < PreferencePageCount ? startPage : 0);
    return sheet;
}

bool RunPreferencesSheet(QWidget* parent, AppSettings& copy, int startPage, int& activePage,
                         const PrefSheetContext& context)
{
    const std::unique_ptr<TreePropSheet::CTreePropSheet> sheet = MakePreferencesSheet(parent, copy, startPage, context);
    // Set before exec so that the sheet blocks its parent window but not unrelated top-level
    // windows.
    sheet->setWindowModality(Qt::WindowModal);
    const bool ok = sheet->exec() == QDialog::Accepted;
    // Read while the sheet still exists, and after a cancel as well, so the last page is reported
    // either way.
    activePage = sheet->GetActiveIndex();
    return ok;
}
