#include "prefs/pages/PreferencesSheet.h"

#include "prefs/pages/PrefCalibration.h"
#include "prefs/pages/PrefDevice.h"
#include "prefs/pages/PrefDiagrams.h"
#include "prefs/pages/PrefElevation.h"
#include "prefs/pages/PrefEmptyPage.h"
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

const std::array<PrefPageInfo, PreferencePageCount>& PreferencePages()
{
    static const std::array<PrefPageInfo, PreferencePageCount> pages{{
        {173, L"General"},
        {253, L"Style"},
        {169, L"Units"},
        {166, L"World Map"},
        {167, L"Raster Map"},
        {212, L"Garmin Map"},
        {262, L"Mouse Buttons"},
        {156, L"Mouse Gestures"},
        {174, L"Keyboard Shortcuts"},
        {164, L"Printing"},
        {176, L"Proxy"},
        {177, L"Data Transfer/Live Tracking"},
        {192, L"Online Search"},
        {194, L"Calibration/Download"},
        {287, L"Diagrams"},
        {196, L"Elevation"},
        {316, L"Relief Shading"},
        {110, L"Routing"},
        {286, L"Update"},
        {315, L"Import/Export"},
    }};
    return pages;
}

namespace {

// The pages that siblings read: the Raster Map page (its base folder) and the
// Proxy page (its three values), made before their readers.
struct SiblingPages {
    CPrefTop50Map* rasterMap = nullptr;
    CPrefProxy* proxy = nullptr;
};

CPrefPage* MakePage(int index, AppSettings& copy, const PrefSheetContext& context, SiblingPages& siblings)
{
    const PrefPageInfo& info = PreferencePages()[static_cast<std::size_t>(index)];
    switch (index) {
    case 0: return new CPrefGeneral(copy, context.profileLocation);
    case 1: return new CPrefStyle(copy);
    case 2: return new CPrefUnits(copy);
    case 3: return new CPrefWorldMap(copy);
    case 4: return siblings.rasterMap = new CPrefTop50Map(copy);
    case 5: return new CPrefGarminMap(copy, context.profile);
    case 6: return new CPrefMouse(copy, context.keyToShortcut);
    case 7: return new CPrefGestures(copy, context.profile);
    case 8: return new CPrefKeyboard(copy, context.profile, context.keyToShortcut);
    case 9: return new CPrefPrinting(copy);
    case 10: return siblings.proxy = new CPrefProxy(copy);
    case 11: return new CPrefDevice(copy);
    case 12: return new CPrefGeoSearch(copy, siblings.proxy, context.placeSearchMaker);
    case 13: return new CPrefCalibration(copy);
    case 14: return new CPrefDiagrams(copy);
    case 15: return new CPrefElevation(copy, siblings.proxy, siblings.rasterMap, context.elevationFactory);
    case 16: return new CPrefReliefShading(copy);
    case 17: return new CPrefRouting(copy, context.profile);
    case 18: return new CPrefUpdate(copy, siblings.proxy, context.updaterFactory);
    case 19: return new CPrefImportExport(copy);
    default: return new CPrefEmptyPage(info.dialogId, info.title, copy);
    }
}

} // namespace

std::unique_ptr<TreePropSheet::CTreePropSheet> MakePreferencesSheet(QWidget* parent, AppSettings& copy, int startPage,
                                                                     const PrefSheetContext& context)
{
    auto sheet = std::make_unique<TreePropSheet::CTreePropSheet>(L"Preferences", parent);
    sheet->SetTreeOptions(true, true, false);
    sheet->SetTreeColumnWidth(200);
    SiblingPages siblings;
    for (int i = 0; i < PreferencePageCount; ++i)
        sheet->AddPage(MakePage(i, copy, context, siblings));
    sheet->SetStartPage(startPage >= 0 && startPage < PreferencePageCount ? startPage : 0);
    return sheet;
}

bool RunPreferencesSheet(QWidget* parent, AppSettings& copy, int startPage, int& activePage,
                         const PrefSheetContext& context)
{
    const std::unique_ptr<TreePropSheet::CTreePropSheet> sheet = MakePreferencesSheet(parent, copy, startPage, context);
    sheet->setWindowModality(Qt::WindowModal);
    const bool ok = sheet->exec() == QDialog::Accepted;
    activePage = sheet->GetActiveIndex();
    return ok;
}
