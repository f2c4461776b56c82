/*
 * Collects the settings for points placed along one item and makes those points, either for a
 * preview or as the dialog's result. The settings are loaded when the window is first shown and
 * written once when it closes, after Cancel as well as after OK. OK and Preview share the member
 * MakeMilestones, which reads the fields, calls the free function of the same name and reports a
 * refused field. OK puts the points in m_points and closes only if that worked; Preview fills a
 * list of its own and leaves m_points alone.
 */
#include "dialogs/tools/DlgMilestones.h"

#include "app/profile/Profile.h"
#include "controls/core/FormatText.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ControlLabel.h"
#include "dialogs/tools/DlgMilestonesPreview.h"
#include "dialogs/tools/SymbolCombo.h"
#include "geo/calc/LengthUnits.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const wchar_t* const Section = L"Appearance\\DlgMilestones";

} // namespace

CDlgMilestones::CDlgMilestones(QWidget* parent, const MetaItem& item, GeodesyMethod method, Profile& profile)
    : QDialog(parent), m_item(item), m_method(method), m_profile(profile)
{
    setObjectName(QStringLiteral("Milestones"));
    setWindowTitle(QStringLiteral("Create Milestones"));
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
    m_distance = edit(1005);
    QLabel* distanceLabel = label("&Milestone distance:", m_distance);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("1007"));
    m_label = edit(1006);
    QLabel* labelLabel = label("&Label:", m_label);
    m_offset = edit(1008);
    QLabel* offsetLabel = label("&Offset:", m_offset);
    m_length = edit(1009);
    QLabel* lengthLabel = label("L&ength:", m_length);
    // The length can be seen but not edited. Its text is still loaded, passed on and saved with
    // the others, and MakeMilestones has to allow for a field that cannot take the focus.
    m_length->setEnabled(false);
    lengthLabel->setEnabled(false);
    m_symbol = new QComboBox(this);
    m_symbol->setObjectName(QStringLiteral("1165"));
    QLabel* symbolLabel = label("&Symbol:", m_symbol);
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* help = button("?", 1020);
    QPushButton* defaults = button("&Default", 1053);
    QPushButton* ok = button("OK", 1);
    // The helper turns auto-default off for each button, so Enter in a field presses OK and none
    // of the others.
    ok->setDefault(true);
    QPushButton* cancel = button("Cancel", 2);
    QPushButton* preview = button("&Preview", 1047);
    // Tab order as the labels read.
    setTabOrder(m_distance, m_unit);
    setTabOrder(m_unit, m_label);
    setTabOrder(m_label, m_offset);
    setTabOrder(m_offset, m_symbol);

    // Rows follow the unit table, so the row number serves both as the unit handed to the
    // calculation and as the stored setting. A change in the table's order would change the
    // meaning of both.
    for (std::size_t i = 0; i < LengthUnitCount; ++i)
        m_unit->addItem(ToQString(FormatText(L"%ls (%ls)", LengthUnitTable[i].name, LengthUnitTable[i].abbreviation)));
    FillSymbolCombo(m_symbol);

    auto* grid = new QGridLayout(this);
    grid->addWidget(distanceLabel, 0, 0);
    grid->addWidget(m_distance, 0, 1);
    grid->addWidget(m_unit, 0, 2);
    grid->addWidget(labelLabel, 1, 0);
    grid->addWidget(m_label, 1, 1, 1, 2);
    grid->addWidget(offsetLabel, 2, 0);
    grid->addWidget(m_offset, 2, 1);
    grid->addWidget(lengthLabel, 3, 0);
    grid->addWidget(m_length, 3, 1);
    grid->addWidget(symbolLabel, 4, 0);
    grid->addWidget(m_symbol, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(preview);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(help, &QPushButton::clicked, this, [this]() {
        if (showHelp)
            showHelp();
    });
    connect(defaults, &QPushButton::clicked, this, &CDlgMilestones::OnDefault);
    connect(ok, &QPushButton::clicked, this, &CDlgMilestones::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgMilestones::reject);
    connect(preview, &QPushButton::clicked, this, &CDlgMilestones::OnPreview);
    showHelp = []() { RequestHelp(kHelpContextBase + DialogId); };
    showPreview = [this](const Wpts& points) {
        CDlgMilestonesPreview dialog(this, points, L"", m_profile);
        dialog.setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
        dialog.exec();
    };
}

CDlgMilestones::~CDlgMilestones() = default;

// Loads the settings once, at the first showing; a later hide and show keeps what the user has
// entered.
void CDlgMilestones::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        m_initialised = true;
        MilestoneFields f;
        const int unit = ProfileGetInt(m_profile, Section, L"Unit", 3);
        const int symbol = ProfileGetInt(m_profile, Section, L"Symbol", 0);
        // Each text is its own fallback: f already holds the default from MilestoneFields, which
        // stays when the settings have no entry.
        f.distance = ProfileGetString(m_profile, Section, L"Distance", f.distance);
        f.label = ProfileGetString(m_profile, Section, L"Label", f.label);
        f.offset = ProfileGetString(m_profile, Section, L"From", f.offset);
        f.length = ProfileGetString(m_profile, Section, L"Len", f.length);
        SetFields(f);
        // Comes after SetFields, which sets both combos from the defaults in f and would otherwise
        // overwrite the stored rows. A row outside the list, such as 5 among five entries, becomes
        // -1 and leaves the combo blank.
        m_unit->setCurrentIndex(unit >= 0 && unit < m_unit->count() ? unit : -1);
        m_symbol->setCurrentIndex(symbol >= 0 && symbol < m_symbol->count() ? symbol : -1);
        m_distance->setFocus();
    }
    QDialog::setVisible(visible);
}

void CDlgMilestones::OnDefault()
{
    SetFields(MilestoneFields{});
    // SetFields picks the row that carries the default symbol; this replaces that choice with the
    // first row.
    m_symbol->setCurrentIndex(0);
}

MilestoneFields CDlgMilestones::GetFields() const
{
    MilestoneFields f;
    f.unit = m_unit->currentIndex();
    f.distance = FromQString(m_distance->text());
    f.offset = FromQString(m_offset->text());
    f.label = FromQString(m_label->text());
    f.length = FromQString(m_length->text());
    // Returns the number attached to the entry, not its row. If row 4 carried 17, the symbol would
    // be 17, while done saves the row, 4. No selection gives -1.
    f.symbol = m_symbol->currentIndex() >= 0 ? m_symbol->currentData().toInt() : -1;
    return f;
}

void CDlgMilestones::SetFields(const MilestoneFields& f)
{
    m_unit->setCurrentIndex(f.unit);
    m_distance->setText(ToQString(f.distance));
    m_offset->setText(ToQString(f.offset));
    m_label->setText(ToQString(f.label));
    m_length->setText(ToQString(f.length));
    // Looks up the row by the attached number, the reverse of GetFields. findData gives -1 for an
    // unknown symbol, and the first row is taken instead.
    const int symbol = m_symbol->findData(f.symbol);
    m_symbol->setCurrentIndex(symbol >= 0 ? symbol : 0);
}

bool CDlgMilestones::MakeMilestones(Wpts& out)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MilestoneRefusal refusal;
    const bool made = ::MakeMilestones(m_item, GetFields(), m_method, out, refusal);
    // The cursor is restored before any message appears, so the user does not face a message box
    // under a wait cursor.
    QApplication::restoreOverrideCursor();
    // A failure without a format is not reported here; the caller just gets false. Any field other
    // than distance, offset and length is taken to be the label.
    if (!made && refusal.format != nullptr) {
        QWidget* field = refusal.field == MilestoneField::Distance ? m_distance
                         : refusal.field == MilestoneField::Offset ? m_offset
                         : refusal.field == MilestoneField::Length ? m_length
                                                                   : m_label;
        ReportInvalidField(this, refusal.format, field);
        // The length edit is disabled, so a refusal of it is reported but the focus stays where it
        // was.
        if (field->isEnabled())
            field->setFocus();
    }
    return made;
}

void CDlgMilestones::accept()
{
    // An earlier press of OK may have failed part of the way and left points behind, so each
    // attempt starts from an empty list.
    m_points.DeleteAll();
    if (!MakeMilestones(m_points))
        return;
    // Reached only when the points were made; after a refusal the window stays open for a
    // correction. The base class goes on to done, which saves the settings.
    QDialog::accept();
}

void CDlgMilestones::OnPreview()
{
    Wpts points;
    if (!MakeMilestones(points))
        return;
    // Making the points can succeed and still yield none, so this case gets a message instead of
    // an empty preview.
    if (points.empty()) {
        ShowMessageBox(this, L"No milestones created", L"", MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (showPreview)
        showPreview(points);
}

void CDlgMilestones::done(int result)
{
    // A dialog that was never shown has not loaded its settings, and writing its blank fields
    // would wipe the stored ones. m_saved limits the writing to the first close.
    if (!m_saved && m_initialised) {
        m_saved = true;
        const MilestoneFields f = GetFields();
        ProfileWriteInt(m_profile, Section, L"Unit", m_unit->currentIndex());
        ProfileWriteString(m_profile, Section, L"Distance", f.distance);
        ProfileWriteString(m_profile, Section, L"Label", f.label);
        ProfileWriteString(m_profile, Section, L"From", f.offset);
        ProfileWriteString(m_profile, Section, L"Len", f.length);
        // Stores the row, which setVisible checks against the number of entries when it reads it
        // back. Saving f.symbol here would mix up the two numberings.
        ProfileWriteInt(m_profile, Section, L"Symbol", m_symbol->currentIndex());
    }
    QDialog::done(result);
}
