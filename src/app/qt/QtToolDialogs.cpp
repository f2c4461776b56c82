#include "app/qt/QtToolDialogs.h"

#include "app/qt/QtClipboard.h"
#include "app/qt/QtDocUi.h"
#include "dialogs/geocalc/GeoCalcPropSheet.h"
#include "dialogs/osm/DlgOsmXmlWizard.h"

bool QtToolDialogs::ShowGeoCalculator()
{
    CGeoCalcPropSheet sheet(nullptr, m_ui.GetProfile());
    sheet.exec();
    return true;
}

bool QtToolDialogs::RunOsmXmlWizard(const MetaItem& item)
{
    CDlgOsmXmlWizard dialog(m_ui.GetMainWindow(), item, m_ui.GetProfile());
    dialog.copyText = [](const std::wstring& text) { return CopyTextToClipboard(text); };
    return dialog.exec() == QDialog::Accepted;
}
