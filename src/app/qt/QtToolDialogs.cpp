/*
 * Runs the tool dialogs, passing them the main window, the profile and, where needed, settings of
 * the current document. The prompting methods copy the answer out only after acceptance and leave
 * the caller's variables alone otherwise. The document pointer may be null, and fixed values then
 * replace its settings. The purely showing tools return true once closed, however the user closed
 * them.
 */
#include "app/qt/QtToolDialogs.h"

#include "app/doc/AppDoc.h"
#include "app/qt/QtClipboard.h"
#include "app/qt/QtDocUi.h"
#include "dialogs/garmintools/DlgGarminMapAnalysis.h"
#include "dialogs/garmintools/DlgGarminTypImageImporter.h"
#include "dialogs/garmintools/DlgGarminTypPolygonOrder.h"
#include "dialogs/geocalc/GeoCalcPropSheet.h"
#include "dialogs/osm/DlgOsmXmlWizard.h"
#include "dialogs/tools/DlgCourseWizard.h"
#include "dialogs/tools/DlgMilestones.h"
#include "dialogs/tools/DlgPointRenaming.h"
#include "dialogs/tools/DlgTimePlanner.h"

namespace {

// The method is read anew for each dialog, so a change in the settings takes effect the next time
// a tool is opened.
GeodesyMethod MethodOf(const CAppDoc* document)
{
    return document != nullptr ? static_cast<GeodesyMethod>(document->GetSettings().Method) : GeodesyMethod::Ellipsoid;
}

} // namespace

bool QtToolDialogs::PromptTimePlanner(const MetaItem& item, TimePlannerAnswer& answer)
{
    CDlgTimePlanner dialog(m_ui.GetMainWindow(), item, m_document, m_ui.GetProfile());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The answer is taken over part by part, while the dialog that holds it is still alive.
    answer.settings.Assign(dialog.GetAnswer().settings);
    answer.obtainElevations = dialog.GetAnswer().obtainElevations;
    answer.exportAsCourse = dialog.GetAnswer().exportAsCourse;
    return true;
}

bool QtToolDialogs::PromptMilestones(const MetaItem& item, Wpts& created)
{
    CDlgMilestones dialog(m_ui.GetMainWindow(), item, MethodOf(m_document), m_ui.GetProfile());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    created.MoveAllFrom(dialog.GetPoints());
    return true;
}

bool QtToolDialogs::PromptPointRenaming(const MetaItem* item, const ItemPointSelections* selection,
                                        RenamingScheme& scheme)
{
    // The constructor depends on the arguments, hence the pointer. A given item wins over a
    // selection; with neither, no dialog opens and the result is false.
    std::unique_ptr<CDlgPointRenaming> dialog;
    if (item != nullptr)
        dialog = std::make_unique<CDlgPointRenaming>(m_ui.GetMainWindow(), *item, m_ui.GetProfile());
    else if (selection != nullptr)
        dialog = std::make_unique<CDlgPointRenaming>(m_ui.GetMainWindow(), *selection, m_ui.GetProfile());
    else
        return false;
    if (dialog->exec() != QDialog::Accepted)
        return false;
    scheme = dialog->GetScheme();
    return true;
}

bool QtToolDialogs::RunCourseWizard(const MetaItem& item)
{
    const double radius = m_document != nullptr ? m_document->GetSettings().ElevSmoothRadius : 100.0;
    // The wizard's outcome is not passed on: the method returns true even after a cancel, unlike
    // the prompting methods.
    CDlgCourseWizard dialog(m_ui.GetMainWindow(), item, MethodOf(m_document), radius, m_document, m_ui.GetProfile());
    dialog.exec();
    return true;
}

bool QtToolDialogs::ShowGeoCalculator()
{
    CGeoCalcPropSheet sheet(nullptr, m_ui.GetProfile());
    sheet.exec();
    return true;
}

bool QtToolDialogs::RunOsmXmlWizard(const MetaItem& item)
{
    CDlgOsmXmlWizard dialog(m_ui.GetMainWindow(), item, m_ui.GetProfile());
    // The clipboard is supplied as a callback, which must be set before exec for the dialog to
    // have it while it runs.
    dialog.copyText = [](const std::wstring& text) { return CopyTextToClipboard(text); };
    return dialog.exec() == QDialog::Accepted;
}

bool QtToolDialogs::ShowGarminMapAnalysis(const std::wstring& mapPath, const std::wstring& typPath)
{
    CDlgGarminMapAnalysis dialog(m_ui.GetMainWindow(), m_ui.GetProfile(), mapPath, typPath);
    dialog.exec();
    return true;
}

bool QtToolDialogs::ShowTypImageImporter()
{
    CDlgGarminTypImageImporter dialog(m_ui.GetMainWindow(), m_ui.GetProfile());
    dialog.exec();
    return true;
}

bool QtToolDialogs::ShowTypPolygonOrder()
{
    CDlgGarminTypPolygonOrder dialog(m_ui.GetMainWindow(), m_ui.GetProfile());
    dialog.exec();
    return true;
}
