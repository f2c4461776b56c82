/*
 * Edits the projections of the main view and the overview on working records, so the settings stay
 * as they were until OnOK. Text travels from a group's fields through ReadGroup into its record,
 * and ShowGroups carries it back. Testing, swapping, copying and leaving the page all read the
 * fields first, so typed text is not lost. OnOK writes the records without reading the fields
 * again and so relies on an earlier OnKillActive.
 */
#include "prefs/pages/PrefWorldMap.h"

#include "app/settings/AppSettings.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "platform/qt/MessageBox.h"
#include "prefs/pages/ProjectionGroup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Room for the whole world in the preview; ZoomToOutlines fits it in.
constexpr int PreviewWidth = 380;
// Half the width, the shape of 360 degrees of longitude by 180 of latitude.
constexpr int PreviewHeight = 190;

} // namespace

// The array holds its own copies of both records; edits to them do not reach the settings.
CPrefWorldMap::CPrefWorldMap(AppSettings& copy)
    : CPrefPage(DialogId, L"World Map", copy), m_projections{copy.WorldProj1, copy.WorldProj2}
{
}

CPrefWorldMap::~CPrefWorldMap() = default;

void CPrefWorldMap::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // One above the other: side by side the range labels would not fit.
    auto* groups = new QVBoxLayout;
    m_groups[0] = new CProjectionGroup(QStringLiteral("&Main view projection"), QStringLiteral("&Test"), this);
    m_groups[1] = new CProjectionGroup(QStringLiteral("&Overview projection"), QStringLiteral("T&est"), this);
    // The lambdas capture the index by value because they run long after the loop variable is
    // gone.
    for (int which = 0; which < 2; ++which) {
        CProjectionGroup* group = m_groups[which];
        connect(group, &CProjectionGroup::presetChosen, this, [this, which](int index) { ChoosePreset(which, index); });
        connect(group, &CProjectionGroup::testClicked, this, [this, which] { TestProjection(which); });
        groups->addWidget(group);
    }
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    auto* switchButton = new QPushButton(QStringLiteral("&Switch"), this);
    auto* copyUp = new QPushButton(QStringLiteral("Copy &up"), this);
    auto* copyDown = new QPushButton(QStringLiteral("Copy &down"), this);
    for (QPushButton* button : {switchButton, copyUp, copyDown}) {
        // Inside a dialog, an auto-default button could be pressed by Enter in a field.
        button->setAutoDefault(false);
        NameButton(button);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(switchButton, &QPushButton::clicked, this, [this] { SwitchProjections(); });
    connect(copyUp, &QPushButton::clicked, this, [this] { CopyUp(); });
    connect(copyDown, &QPushButton::clicked, this, [this] { CopyDown(); });
    layout->addLayout(buttons);

    m_preview = new CWorldMapCtrl(this);
    NameControl(m_preview, QStringLiteral("Projection preview"));
    m_preview->setFixedSize(PreviewWidth, PreviewHeight);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void CPrefWorldMap::OnInitDialog()
{
    m_preview->ZoomToOutlines();
    // SetPreset does not emit presetChosen, so a stored range such as -179.5 is not cut to whole
    // degrees on opening.
    for (int which = 0; which < 2; ++which)
        m_groups[which]->SetPreset(CProjectionGroup::PresetOf(m_projections[which].parameters));
    ShowGroups();
    // Must follow ShowGroups, because the test reads the fields. A stored projection that fails
    // brings up its message as soon as the page is built.
    TestProjection(0);
}

void CPrefWorldMap::ShowGroups()
{
    for (int which = 0; which < 2; ++which)
        m_groups[which]->Show(m_projections[which]);
}

bool CPrefWorldMap::ReadGroup(int which)
{
    QLineEdit* bad = nullptr;
    if (m_groups[which]->Read(m_projections[which], &bad))
        return true;
    // ReadDouble parses by the same rule as Read, so it fails on this field again and returns
    // false after the message.
    double ignored = 0.0;
    return ReadDouble(bad, ignored); // says why and puts the focus there
}

bool CPrefWorldMap::ReadGroups()
{
    // Stops at the first bad group, so the user sees one message. The main view's record may then
    // already hold new values.
    return ReadGroup(0) && ReadGroup(1);
}

void CPrefWorldMap::ChoosePreset(int which, int index)
{
    // Entry 0 brings back the values in the settings, not the ones last typed.
    const AppSettings& stored = Settings();
    m_groups[which]->FillFromPreset(index, which == 0 ? stored.WorldProj1 : stored.WorldProj2);
    TestProjection(which);
}

bool CPrefWorldMap::TestProjection(int which)
{
    if (!ReadGroup(which))
        return false;
    const std::wstring message = TestProjectionInPreview(m_projections[which], *m_preview);
    if (message.empty())
        return true;
    ShowMessageBox(this, message, L"Parameter check", MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

void CPrefWorldMap::SwitchProjections()
{
    // Without this read, ShowGroups would overwrite edits that are still only in the fields.
    if (!ReadGroups())
        return;
    std::swap(m_projections[0], m_projections[1]);
    // The list entries move with the records. Looking them up again with PresetOf could pick
    // another entry that has the same parameters.
    const int main = m_groups[0]->GetPreset();
    m_groups[0]->SetPreset(m_groups[1]->GetPreset());
    m_groups[1]->SetPreset(main);
    ShowGroups();
}

void CPrefWorldMap::CopyUp()
{
    if (!ReadGroups())
        return;
    // The range fields about to be overwritten had to hold numbers too, or the copy would have
    // stopped above.
    m_projections[0] = m_projections[1];
    m_groups[0]->SetPreset(m_groups[1]->GetPreset());
    ShowGroups();
}

void CPrefWorldMap::CopyDown()
{
    if (!ReadGroups())
        return;
    m_projections[1] = m_projections[0];
    m_groups[1]->SetPreset(m_groups[0]->GetPreset());
    ShowGroups();
}

bool CPrefWorldMap::OnKillActive()
{
    // A projection that fails its test is kept all the same; only a range
    // that is no number keeps the user here.
    return ReadGroups();
}

void CPrefWorldMap::OnOK()
{
    AppSettings& settings = Settings();
    settings.WorldProj1 = m_projections[0];
    settings.WorldProj2 = m_projections[1];
}
