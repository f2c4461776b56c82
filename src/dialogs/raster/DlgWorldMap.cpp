/*
 * Keeps a modeless world map window in step with a list of map sheets owned by the caller. Each
 * sheet is paired in m_sheets with an outline made for it; the map control works with pointers to
 * these outlines, and clicks and selections are translated back to sheets through the same list.
 * Enter, Escape, the close box and the dialog results leave the window alive, so the list and the
 * view persist between showings. The view is read from the profile during initialisation and
 * written back in the destructor.
 */
#include "dialogs/raster/DlgWorldMap.h"

#include "app/profile/Profile.h"
#include "app/settings/WorldProjection.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "platform/qt/QtBridge.h"
#include "raster/server/Top50MapSheetline.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr const wchar_t* MapContextKey = L"MapContext";

} // namespace

CDlgWorldMap::CDlgWorldMap(QWidget* owner, Profile& profile) : CResizableDialog(owner), m_profile(profile)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    setObjectName(QStringLiteral("DlgWorldMap"));
    setWindowTitle(QStringLiteral("Overview"));
    setModal(false);
    // Window and map control get the same 240 by 140 dialog units, so the map fills the window
    // from the start; the anchors set in OnInitDialog keep it so when the size changes.
    resize(DialogSizeToPixels(this, 240, 140));
    m_control = new CWorldMapCtrl(this);
    m_control->setGeometry(DialogRectToPixels(this, 0, 0, 240, 140));
    // The control reports outlines, while listeners are told the sheet. A null pick, or an outline
    // not in the list, is passed on as null.
    connect(m_control, &CWorldMapCtrl::SheetlinePicked, this, [this](Sheetline*, Sheetline* picked) {
        const auto at = std::find_if(m_sheets.begin(), m_sheets.end(),
                                     [picked](const Listed& l) { return picked != nullptr && l.outline.get() == picked; });
        emit sheetPicked(at == m_sheets.end() ? nullptr : at->sheet);
    });
}

CDlgWorldMap::~CDlgWorldMap()
{
    // The map control is a child widget that Qt deletes only later, in the base class destructor,
    // so its view can still be read here.
    SaveView();
}

void CDlgWorldMap::Create()
{
    // A window already in sight is left alone; a hidden one is shown again with its sheets and
    // view intact.
    if (isVisible())
        return;
    show();
}

bool CDlgWorldMap::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    AnchorControl(m_control, AnchorTopLeft, AnchorBottomRight);
    EnableStateSaving(m_profile, Section, false);
    EnsureDialogOnScreen(this);
    // A view that does not read leaves the whole world in sight.
    m_control->SetViewState(ToQString(ProfileGetString(m_profile, Section, MapContextKey, L"")));
    // Set only after the stored view has been handed to the control, because from here on SaveView
    // may overwrite it.
    m_viewRestored = true;
    return true;
}

// A window that was never initialised has not loaded its stored view. Without the flag, its
// destructor would replace that view with the control's initial one.
void CDlgWorldMap::SaveView()
{
    if (m_viewRestored)
        ProfileWriteString(m_profile, Section, MapContextKey, FromQString(m_control->GetViewState()));
}

void CDlgWorldMap::SetProjection(const WorldProjection& projection)
{
    m_control->SetProjection(projection.parameters.c_str(), projection.lonMin, projection.lonMax, projection.latMin,
                             projection.latMax);
    m_control->ShowGraticule(projection.graticule);
    m_control->ShowOutlines(projection.shorelines);
}

// The pointer returned points into the vector, so it must not be kept across AddSheet or
// RemoveSheet.
CDlgWorldMap::Listed* CDlgWorldMap::Find(const Top50Sheet* sheet)
{
    auto at = std::find_if(m_sheets.begin(), m_sheets.end(), [sheet](const Listed& l) { return l.sheet == sheet; });
    return at == m_sheets.end() ? nullptr : &*at;
}

// Null and sheets already listed are ignored, so each sheet has one outline and a single
// RemoveSheet takes it off again.
void CDlgWorldMap::AddSheet(const Top50Sheet* sheet)
{
    if (sheet == nullptr || Find(sheet) != nullptr)
        return;
    // The outline lives on the heap because the control is given its address: when the vector
    // grows, the entries move but the outlines stay where they are.
    m_sheets.push_back({sheet, std::make_unique<Top50MapSheetline>(*sheet)});
    m_control->AddSheetline(m_sheets.back().outline.get());
}

bool CDlgWorldMap::RemoveSheet(const Top50Sheet* sheet)
{
    auto at = std::find_if(m_sheets.begin(), m_sheets.end(), [sheet](const Listed& l) { return l.sheet == sheet; });
    if (at == m_sheets.end())
        return false;
    // The control has to let go of the outline first, as erasing the entry deletes it.
    m_control->RemoveSheetline(at->outline.get());
    m_sheets.erase(at);
    return true;
}

// A sheet that is not listed is treated like null and clears the highlight.
void CDlgWorldMap::SelectSheet(const Top50Sheet* sheet)
{
    const Listed* listed = Find(sheet);
    m_control->SelectSheetline(listed != nullptr ? listed->outline.get() : nullptr);
}

// Null when nothing is selected; otherwise the selected outline is looked up by its address.
const Top50Sheet* CDlgWorldMap::GetSelectedSheet() const
{
    const Sheetline* selected = m_control->GetSelectedSheetline();
    for (const Listed& listed : m_sheets)
        if (selected != nullptr && listed.outline.get() == selected)
            return listed.sheet;
    return nullptr;
}

// OK and Cancel never end the window: it only hides, and lives as long as
// its owner.
void CDlgWorldMap::done(int)
{
    // QDialog's accept and reject both end up in done. The base version is not called, so no
    // result is set and no finished signal is sent.
    hide();
}

void CDlgWorldMap::keyPressEvent(QKeyEvent* event)
{
    // Qt marks keys of the numeric keypad with KeypadModifier, so its Enter has to be let through
    // here. Combinations such as Ctrl+Enter go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (QWidget* owner = parentWidget()) {
                owner->raise();
                owner->activateWindow();
            }
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
    }
    CResizableDialog::keyPressEvent(event);
}

void CDlgWorldMap::closeEvent(QCloseEvent* event)
{
    // The close request is refused and the window hidden instead, so the sheets and the map's view
    // remain for the next showing.
    event->ignore();
    hide();
}

void CDlgWorldMap::showEvent(QShowEvent* event)
{
    CResizableDialog::showEvent(event);
    // Done at every showing, so that key presses go to the map at once.
    m_control->setFocus();
}
