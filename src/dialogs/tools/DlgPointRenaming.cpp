/*
 * Turns the dialog's fields into a RenamingScheme, which OK stores for the caller and Preview
 * passes to a temporary command that lists the result. Each value exists twice, in a widget and in
 * a member: ShowValues copies members to widgets, TakeValues copies them back, and the profile is
 * read into and written from the members. Both constructors build the same controls, but the
 * fields are filled only on the first showing. OK and Preview share ReadScheme, so an invalid
 * start index stops either of them.
 */
#include "dialogs/tools/DlgPointRenaming.h"

#include "app/core/Cmd.h"
#include "app/core/CmdRenamePoints.h"
#include "app/profile/Profile.h"
#include "controls/core/FieldNumbers.h"
#include "controls/core/HelpRequest.h"
#include "dialogs/tools/DlgMilestonesPreview.h"
#include "dialogs/tools/SymbolCombo.h"
#include "geo/model/Wpts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

const wchar_t* const Section = L"Appearance\\DlgPointRenaming";

} // namespace

// The selection stays default-constructed here, as the item does in the other constructor.
// OnPreview finds out which of the two holds points.
CDlgPointRenaming::CDlgPointRenaming(QWidget* parent, const MetaItem& item, Profile& profile)
    : QDialog(parent), m_item(item), m_profile(profile)
{
    CreateControls();
}

CDlgPointRenaming::CDlgPointRenaming(QWidget* parent, const ItemPointSelections& selection, Profile& profile)
    : QDialog(parent), m_selection(selection), m_profile(profile)
{
    CreateControls();
}

CDlgPointRenaming::~CDlgPointRenaming() = default;

// Builds the widgets, their layout, the tab order and the connections, but puts no values into the
// fields. The numeric object names identify the controls.
void CDlgPointRenaming::CreateControls()
{
    setObjectName(QStringLiteral("PointRenaming"));
    setWindowTitle(QStringLiteral("Point Renaming"));
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto check = [this](const char* text, int id) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QString::number(id));
        return c;
    };
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // With auto-default off, a button does not become the default by taking the focus, so
        // Enter keeps triggering OK.
        b->setAutoDefault(false);
        return b;
    };
    m_name = edit(1009);
    QLabel* nameLabel = label("&Name:", m_name);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("1011"));
    // Tab leaves the comment box instead of inserting a tab character, otherwise the tab order set
    // below would end here.
    m_comment->setTabChangesFocus(true);
    // The height is capped at four line spacings: at 16 pixels a line that is 64 pixels, frame
    // included. Longer comments scroll.
    m_comment->setMaximumHeight(m_comment->fontMetrics().lineSpacing() * 4);
    QLabel* commentLabel = label("&Comment", m_comment);
    QLabel* commentNote = label("ignored by\ntrackpoints", nullptr);
    m_symbol = new QComboBox(this);
    m_symbol->setObjectName(QStringLiteral("1165"));
    QLabel* symbolLabel = label("&symbol", m_symbol);
    QLabel* symbolNote = label("ignored by\ntrackpoints", nullptr);
    auto* group = new QGroupBox(QStringLiteral("C&onfiguration"), this);
    m_start = edit(1203);
    // Any text can be typed as a start index. It is judged only in ReadScheme, which can then
    // explain the problem.
    m_start->setInputMask(QString());
    m_start->setValidator(nullptr);
    QLabel* startLabel = label("Start index:", m_start);
    m_wptPrefix = edit(1206);
    QLabel* wptLabel = label("Waypoint prefix:", m_wptPrefix);
    m_rptPrefix = edit(1207);
    QLabel* rptLabel = label("Routepoint prefix:", m_rptPrefix);
    m_tptPrefix = edit(1208);
    QLabel* tptLabel = label("Trackpoint prefix:", m_tptPrefix);
    m_changeNameBox = check("Change name", 1204);
    m_changeCommentBox = check("Change comment", 1205);
    m_changeSymbolBox = check("Change symbol", 1209);
    QPushButton* help = button("?", 1020);
    QPushButton* defaults = button("&Default", 1053);
    m_ok = button("OK", 1);
    m_ok->setDefault(true);
    QPushButton* cancel = button("Cancel", 2);
    m_preview = button("&Preview", 1047);
    // The symbols must be in the list before the first ShowValues, which compares the stored index
    // with the number of entries.
    FillSymbolCombo(m_symbol);

    auto* groupGrid = new QGridLayout(group);
    groupGrid->addWidget(startLabel, 0, 0);
    groupGrid->addWidget(m_start, 0, 1);
    groupGrid->addWidget(wptLabel, 1, 0);
    groupGrid->addWidget(m_wptPrefix, 1, 1);
    groupGrid->addWidget(rptLabel, 2, 0);
    groupGrid->addWidget(m_rptPrefix, 2, 1);
    groupGrid->addWidget(tptLabel, 3, 0);
    groupGrid->addWidget(m_tptPrefix, 3, 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(commentLabel, 1, 0);
    grid->addWidget(m_comment, 1, 1);
    grid->addWidget(commentNote, 1, 2);
    grid->addWidget(symbolLabel, 2, 0);
    grid->addWidget(m_symbol, 2, 1);
    grid->addWidget(symbolNote, 2, 2);
    grid->addWidget(group, 3, 0, 1, 2);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(m_changeNameBox);
    boxes->addWidget(m_changeCommentBox);
    boxes->addWidget(m_changeSymbolBox);
    boxes->addStretch(1);
    grid->addLayout(boxes, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_preview);
    grid->addLayout(buttons, 4, 0, 1, 3);
    // The dialog is held at the size its layout asks for, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Tab order as the dialog reads.
    setTabOrder(m_name, m_comment);
    setTabOrder(m_comment, m_symbol);
    setTabOrder(m_symbol, m_start);
    setTabOrder(m_start, m_wptPrefix);
    setTabOrder(m_wptPrefix, m_rptPrefix);
    setTabOrder(m_rptPrefix, m_tptPrefix);
    setTabOrder(m_tptPrefix, m_changeNameBox);
    setTabOrder(m_changeNameBox, m_changeCommentBox);
    setTabOrder(m_changeCommentBox, m_changeSymbolBox);

    // The function is looked up at the time of the click, so a caller may replace or clear
    // showHelp after construction.
    connect(help, &QPushButton::clicked, this, [this]() {
        if (showHelp)
            showHelp();
    });
    connect(defaults, &QPushButton::clicked, this, &CDlgPointRenaming::OnDefault);
    connect(m_ok, &QPushButton::clicked, this, &CDlgPointRenaming::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPointRenaming::reject);
    connect(m_preview, &QPushButton::clicked, this, &CDlgPointRenaming::OnPreview);
    // The signal is clicked, not toggled, because ShowValues sets the boxes one after another with
    // setChecked. With toggled, ticking the first box would run TakeValues at once and overwrite
    // the loaded values of the other two with their old state on screen.
    for (QCheckBox* box : {m_changeNameBox, m_changeCommentBox, m_changeSymbolBox})
        connect(box, &QCheckBox::clicked, this, &CDlgPointRenaming::UpdateControls);
    showHelp = []() { RequestHelp(kHelpContextBase + DialogId); };
    // The preview keeps a reference to the points, which are a local of OnPreview. That works
    // because exec returns only after the preview is closed; a modeless window would outlive them.
    // The help context is set to this dialog's topic.
    showPreview = [this](const Wpts& points) {
        CDlgMilestonesPreview dialog(this, points, L"Renaming Preview", m_profile);
        dialog.setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
        dialog.exec();
    };
}

void CDlgPointRenaming::setVisible(bool visible)
{
    // The fields are loaded on the first showing only. Hiding the dialog and showing it again
    // keeps what the user has entered.
    if (visible && !m_initialised) {
        m_initialised = true;
        // The defaults go into the members first, because each member then serves as the fallback
        // for its own profile key. Without a stored "Offset", for example, the start index remains
        // "0".
        OnDefault();
        m_namePattern = ProfileGetString(m_profile, Section, L"Name", m_namePattern);
        m_commentPattern = ProfileGetString(m_profile, Section, L"Comment", m_commentPattern);
        m_symbolIndex = ProfileGetInt(m_profile, Section, L"Symbol", m_symbolIndex);
        m_offset = ProfileGetString(m_profile, Section, L"Offset", m_offset);
        m_prefixWpt = ProfileGetString(m_profile, Section, L"PrefixWpt", m_prefixWpt);
        m_prefixRpt = ProfileGetString(m_profile, Section, L"PrefixRpt", m_prefixRpt);
        m_prefixTpt = ProfileGetString(m_profile, Section, L"PrefixTpt", m_prefixTpt);
        m_changeName = ProfileGetInt(m_profile, Section, L"ChangeName", m_changeName);
        m_changeComment = ProfileGetInt(m_profile, Section, L"ChangeCmnt", m_changeComment);
        m_changeSymbol = ProfileGetInt(m_profile, Section, L"ChangeSymbol", m_changeSymbol);
        // This order matters: UpdateControls begins by reading the widgets back, so calling it
        // first would replace the loaded values with the defaults still on screen.
        ShowValues();
        UpdateControls();
        m_name->setFocus();
    }
    QDialog::setVisible(visible);
}

// What is taken here is also what done stores, so each call decides what survives a later Cancel.
// A symbol list without a selection gives -1.
void CDlgPointRenaming::TakeValues()
{
    m_namePattern = FromQString(m_name->text());
    m_commentPattern = FromQString(m_comment->toPlainText());
    m_symbolIndex = m_symbol->currentIndex();
    m_offset = FromQString(m_start->text());
    m_prefixWpt = FromQString(m_wptPrefix->text());
    m_prefixRpt = FromQString(m_rptPrefix->text());
    m_prefixTpt = FromQString(m_tptPrefix->text());
    m_changeName = m_changeNameBox->isChecked() ? 1 : 0;
    m_changeComment = m_changeCommentBox->isChecked() ? 1 : 0;
    m_changeSymbol = m_changeSymbolBox->isChecked() ? 1 : 0;
}

void CDlgPointRenaming::ShowValues()
{
    m_name->setText(ToQString(m_namePattern));
    m_comment->setPlainText(ToQString(m_commentPattern));
    // An index outside the list selects nothing. With 50 entries, a stored 50 fails the comparison
    // and becomes -1, and the next TakeValues carries that -1 into the member.
    m_symbol->setCurrentIndex(m_symbolIndex >= 0 && m_symbolIndex < m_symbol->count() ? m_symbolIndex : -1);
    m_start->setText(ToQString(m_offset));
    m_wptPrefix->setText(ToQString(m_prefixWpt));
    m_rptPrefix->setText(ToQString(m_prefixRpt));
    m_tptPrefix->setText(ToQString(m_prefixTpt));
    m_changeNameBox->setChecked(m_changeName != 0);
    m_changeCommentBox->setChecked(m_changeComment != 0);
    m_changeSymbolBox->setChecked(m_changeSymbol != 0);
}

// The profile is not written here. UpdateControls takes the defaults into the members, however, so
// they are stored on closing, even by Cancel.
void CDlgPointRenaming::OnDefault()
{
    m_namePattern = L"%p%03t";
    m_commentPattern.clear();
    m_symbolIndex = 0;
    m_offset = L"0";
    m_prefixWpt = L"WPT";
    m_prefixRpt = L"RTP";
    m_prefixTpt = L"TPT";
    m_changeName = 1;
    m_changeComment = 0;
    m_changeSymbol = 0;
    ShowValues();
    UpdateControls();
}

// Called after each click on a "Change" box and after the fields have been filled. A disabled
// field keeps its text, which is still taken and stored, so switching its box on again brings the
// old entry back.
void CDlgPointRenaming::UpdateControls()
{
    TakeValues();
    m_name->setEnabled(m_changeName != 0);
    m_comment->setEnabled(m_changeComment != 0);
    m_symbol->setEnabled(m_changeSymbol != 0);
    // One ticked box is enough for OK and Preview. With all three off the scheme would change
    // nothing, so both buttons are disabled.
    const bool any = m_changeName != 0 || m_changeComment != 0 || m_changeSymbol != 0;
    m_ok->setEnabled(any);
    m_preview->setEnabled(any);
}

// Fills the scheme only when it returns true. The values are taken before the check, so even a
// rejected start index is among those stored on closing.
bool CDlgPointRenaming::ReadScheme(RenamingScheme& scheme)
{
    TakeValues();
    int start = 0;
    // Zero is a valid start and "-1" is not. The empty text is tested before any parsing, and the
    // focus then returns to the field at fault.
    if (m_offset.empty() || !ReadScanfInt(start, m_offset) || start < 0) {
        ShowMessageBox(this, L"Invalid value in 'start index'", L"Error", MessageIcon::Warning, MessageButtons::Ok);
        m_start->setFocus();
        return false;
    }
    scheme.namePattern = m_namePattern;
    scheme.commentPattern = m_commentPattern;
    // The scheme gets the data attached to the chosen entry, whereas the profile keeps the entry's
    // position in the list. The two numbers need not agree; -1 stands for no selection.
    scheme.symbol = m_symbol->currentIndex() >= 0 ? m_symbol->currentData().toInt() : -1;
    scheme.startIndex = start;
    scheme.waypointPrefix = m_prefixWpt;
    scheme.routePointPrefix = m_prefixRpt;
    scheme.trackPointPrefix = m_prefixTpt;
    // Each ticked box adds its own flag and the others add 0, so name and symbol together give
    // ChangeName | ChangeSymbol.
    scheme.switches = (m_changeName != 0 ? RenamingScheme::ChangeName : 0u) |
                      (m_changeComment != 0 ? RenamingScheme::ChangeComment : 0u) |
                      (m_changeSymbol != 0 ? RenamingScheme::ChangeSymbol : 0u);
    return true;
}

void CDlgPointRenaming::accept()
{
    // The scheme is read into a local, so a failed check leaves m_scheme as it was and the dialog
    // open.
    RenamingScheme scheme;
    if (!ReadScheme(scheme))
        return;
    m_scheme = scheme;
    QDialog::accept();
}

void CDlgPointRenaming::OnPreview()
{
    RenamingScheme scheme;
    if (!ReadScheme(scheme))
        return;
    // The command is built only to be asked for its preview; it is not executed and is destroyed
    // at the end of this method. The item has precedence, and the selection is used when the item
    // has no points. If neither has any, the pointer stays null.
    std::unique_ptr<CmdRenamePoints> command;
    if (m_item.CountPoints() > 0)
        command = std::make_unique<CmdRenamePoints>(EmptyCmdName(), nullptr, m_item, scheme);
    else if (CountSelectedPoints(m_selection) > 0)
        command = std::make_unique<CmdRenamePoints>(EmptyCmdName(), nullptr, m_selection, scheme);
    Wpts preview;
    if (command != nullptr)
        command->MakePreview(preview);
    // A missing command and a command without results both end here, so showPreview is called only
    // with at least one point.
    if (preview.empty()) {
        ShowMessageBox(this, L"No points to rename.", L"", MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (showPreview)
        showPreview(preview);
}

// Runs for OK and Cancel alike and writes the profile once. A dialog that was never shown has not
// loaded its fields, so writing then would replace the stored patterns and prefixes with empty
// texts.
void CDlgPointRenaming::done(int result)
{
    // The members as last taken: text typed and then cancelled is not kept.
    if (!m_saved && m_initialised) {
        m_saved = true;
        ProfileWriteString(m_profile, Section, L"Name", m_namePattern);
        ProfileWriteString(m_profile, Section, L"Comment", m_commentPattern);
        ProfileWriteInt(m_profile, Section, L"Symbol", m_symbolIndex);
        ProfileWriteString(m_profile, Section, L"Offset", m_offset);
        ProfileWriteString(m_profile, Section, L"PrefixWpt", m_prefixWpt);
        ProfileWriteString(m_profile, Section, L"PrefixRpt", m_prefixRpt);
        ProfileWriteString(m_profile, Section, L"PrefixTpt", m_prefixTpt);
        ProfileWriteInt(m_profile, Section, L"ChangeName", m_changeName);
        ProfileWriteInt(m_profile, Section, L"ChangeCmnt", m_changeComment);
        ProfileWriteInt(m_profile, Section, L"ChangeSymbol", m_changeSymbol);
    }
    QDialog::done(result);
}
