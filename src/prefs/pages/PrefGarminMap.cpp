/*
 * Edits the Garmin map to draw, its typ file, filters and look, a list of titled configurations,
 * and the projection with a preview. The controls hold the current configuration: ShowConfig fills
 * them and ConfigOfControls reads them back, both for the record and for entries of the list.
 * Titled configurations live in m_configs under an ID that each list row carries. The projection
 * is kept apart in m_projection, which ReadProjection updates from its fields. OnKillActive checks
 * projection, paths and filters, then OnOK writes to the record, so nothing done on the page
 * reaches it earlier.
 */
#include "prefs/pages/PrefGarminMap.h"

#include "app/settings/AppSettings.h"
#include "app/settings/GarminMapConfigList.h"
#include "controls/core/FilePromptRules.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ControlLabel.h"
#include "controls/qt/FilePrompt.h"
#include "controls/qt/UpDownListBox.h"
#include "garmin/img/TileFilterParser.h"
#include "garmin/set/GarminMapSpec.h"
#include "garmin/typ/TypFilter.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "prefs/pages/ProjectionGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// Each value is a separate bit and belongs to the label at the same index. Point labels and tips
// together give 1 + 8 = 9.
constexpr int FlagValues[4] = {1, 2, 4, 8};
const char* const FlagLabels[4] = {"Point labels", "Polygon labels", "Polyline labels", "Tips with typ ID"};
// The projection preview beside the projection group.
constexpr int PreviewWidth = 200;
constexpr int PreviewHeight = 150;
// Under this role a list row stores its key in m_configs.
constexpr int IdRole = Qt::UserRole;

QString Q(const std::wstring& text) { return ToQString(text); }
std::wstring W(const QString& text) { return FromQString(text); }

// The syntax message: the text from the error position on.
std::wstring SyntaxError(const wchar_t* what, const std::wstring& text, std::size_t position, bool sayEnd)
{
    // The position is checked first because substr throws when it lies beyond the end. For "ab?c"
    // with position 2, the message ends in ">>>?c"; at the end of the text, nothing follows unless
    // sayEnd is set.
    std::wstring rest = position < text.size() ? text.substr(position) : std::wstring();
    if (rest.empty() && sayEnd)
        rest = L"unexpected end";
    return L"Syntax error in " + std::wstring(what) + L" string:\n>>>" + rest;
}

} // namespace

// m_projection is a working copy, so trying out a projection leaves the record alone until OnOK.
// The profile may be null, which turns off browsing for files.
CPrefGarminMap::CPrefGarminMap(AppSettings& copy, Profile* profile)
    : CPrefPage(DialogId, L"Garmin Map", copy), m_profile(profile), m_projection(copy.GarminMapProj)
{
}

CPrefGarminMap::~CPrefGarminMap() = default;

void CPrefGarminMap::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // The topic is copied into a string that the click handler owns, so it does not depend on the
    // pointer passed in.
    auto helpButton = [this](const wchar_t* topic, const QString& name) {
        auto* button = new QPushButton(QStringLiteral("?"), this);
        button->setAutoDefault(false);
        NameControl(button, name);
        const std::wstring text(topic);
        connect(button, &QPushButton::clicked, this, [text] { RequestHelpTopic(text); });
        return button;
    };
    auto browseButton = [this](const QString& name) {
        auto* button = new QPushButton(QStringLiteral("..."), this);
        button->setAutoDefault(false);
        NameControl(button, name);
        // The file prompt needs the profile, so the button is disabled without one; BrowseMap and
        // BrowseTyp check again for themselves.
        button->setEnabled(m_profile != nullptr);
        return button;
    };

    m_mapPath = new QLineEdit(this);
    QPushButton* browseMap = browseButton(QStringLiteral("Browse map file"));
    connect(browseMap, &QPushButton::clicked, this, [this] { BrowseMap(); });
    grid->addWidget(MakeLabel(QStringLiteral("Map file"), m_mapPath), row, 0);
    grid->addWidget(m_mapPath, row, 1, 1, 2);
    grid->addWidget(browseMap, row, 3);
    grid->addWidget(helpButton(L"HELP_GARMIN_BASE_FOLDER", QStringLiteral("Help on map file")), row++, 4);

    m_typMode = new QComboBox(this);
    // The position in the list is the stored typMode, so the order must not change.
    // AcceptMissingTyp relies on index 2 being the typ file.
    for (const char* mode : {"use defaults", "use image file", "use typ file"})
        m_typMode->addItem(QString::fromLatin1(mode));
    m_typPath = new QLineEdit(this);
    NameControl(m_typPath, QStringLiteral("Typ file path"));
    QPushButton* browseTyp = browseButton(QStringLiteral("Browse typ file"));
    connect(browseTyp, &QPushButton::clicked, this, [this] { BrowseTyp(); });
    grid->addWidget(MakeLabel(QStringLiteral("Typ file"), m_typMode), row, 0);
    grid->addWidget(m_typMode, row, 1);
    grid->addWidget(m_typPath, row, 2);
    grid->addWidget(browseTyp, row, 3);
    grid->addWidget(helpButton(L"HELP_GARMIN_TYP_FILE", QStringLiteral("Help on typ file")), row++, 4);

    m_typFilter = new QLineEdit(this);
    grid->addWidget(MakeLabel(QStringLiteral("Typ filter"), m_typFilter), row, 0);
    grid->addWidget(m_typFilter, row, 1, 1, 3);
    grid->addWidget(helpButton(L"HELP_GARMIN_TYP_FILTER", QStringLiteral("Help on typ filter")), row++, 4);

    m_tileFilter = new QLineEdit(this);
    grid->addWidget(MakeLabel(QStringLiteral("Tile filter"), m_tileFilter), row, 0);
    grid->addWidget(m_tileFilter, row, 1, 1, 3);
    grid->addWidget(helpButton(L"HELP_GARMIN_TILE_FILTER", QStringLiteral("Help on tile filter")), row++, 4);

    m_details = new QSlider(Qt::Horizontal, this);
    // Details run from 0 to 100 in the configuration, and one slider step stands for 5, hence 20
    // steps.
    m_details->setRange(0, 20);
    m_details->setPageStep(1);
    m_details->setTickPosition(QSlider::TicksBelow);
    m_details->setTickInterval(5);
    auto* sliderBox = new QVBoxLayout;
    sliderBox->setSpacing(0);
    sliderBox->addWidget(m_details);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(new QLabel(QStringLiteral("low"), this));
    sliderRow->addStretch(1);
    sliderRow->addWidget(new QLabel(QStringLiteral("middle"), this));
    sliderRow->addStretch(1);
    sliderRow->addWidget(new QLabel(QStringLiteral("high"), this));
    sliderBox->addLayout(sliderRow);
    grid->addWidget(MakeLabel(QStringLiteral("Details"), m_details), row, 0);
    grid->addLayout(sliderBox, row++, 1, 1, 3);

    m_fontScale = new QComboBox(this);
    // Entries follow the order of FontScales, because GetFontScale and SelectFontScale use the
    // combo index as index into that table.
    for (int percent : FontScales)
        m_fontScale->addItem(QStringLiteral("%1%").arg(percent));
    grid->addWidget(MakeLabel(QStringLiteral("Font scale"), m_fontScale), row, 0);
    grid->addWidget(m_fontScale, row++, 1);

    auto* flagRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_flags[i] = new QCheckBox(QString::fromLatin1(FlagLabels[i]), this);
        NameButton(m_flags[i]);
        flagRow->addWidget(m_flags[i]);
    }
    flagRow->addStretch(1);
    grid->addLayout(flagRow, row++, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* configs = new QGroupBox(QStringLiteral("Map configurations"), this);
    auto* configGrid = new QGridLayout(configs);
    m_title = new QLineEdit(configs);
    NameControl(m_title, QStringLiteral("Title"));
    m_list = new CUpDownListBox(configs);
    NameControl(m_list, QStringLiteral("Map configurations"));
    m_list->setMaximumHeight(110);
    auto* load = new QPushButton(QStringLiteral("&Load"), configs);
    auto* save = new QPushButton(QStringLiteral("&Save"), configs);
    auto* remove = new QPushButton(QStringLiteral("&Remove"), configs);
    // With autoDefault off, Enter in the title field cannot press one of these buttons by
    // accident.
    for (QPushButton* button : {load, save, remove}) {
        NameButton(button);
        button->setAutoDefault(false);
    }
    connect(load, &QPushButton::clicked, this, [this] { LoadMapConfig(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveMapConfig(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveMapConfig(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { LoadMapConfig(); });
    configGrid->addWidget(m_title, 0, 0);
    configGrid->addWidget(save, 0, 1);
    configGrid->addWidget(m_list, 1, 0, 3, 1);
    configGrid->addWidget(load, 1, 1);
    configGrid->addWidget(remove, 2, 1);
    layout->addWidget(configs);
    layout->addWidget(MakeProjectionGroup());
    layout->addStretch(1);
}

QWidget* CPrefGarminMap::MakeProjectionGroup()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_projectionGroup = new CProjectionGroup(QStringLiteral("&Projection"), QStringLiteral("&Test"), row);
    connect(m_projectionGroup, &CProjectionGroup::presetChosen, this, [this](int index) { ChoosePreset(index); });
    connect(m_projectionGroup, &CProjectionGroup::testClicked, this, [this] { TestProjection(); });
    layout->addWidget(m_projectionGroup, 1);
    m_preview = new CWorldMapCtrl(row);
    NameControl(m_preview, QStringLiteral("Projection preview"));
    m_preview->setFixedSize(PreviewWidth, PreviewHeight);
    layout->addWidget(m_preview, 0, Qt::AlignVCenter);
    return row;
}

void CPrefGarminMap::OnInitDialog()
{
    const AppSettings& settings = Settings();
    SelectFontScale(settings.GarminMap.fontScale);
    // The preset is recognised from the parameters here, while the parameters themselves are shown
    // further down by Show.
    m_projectionGroup->SetPreset(CProjectionGroup::PresetOf(m_projection.parameters));
    for (const TitledGarminMapConfig& saved : ParseGarminMapConfigs(settings.GarminRecentMaps))
        AddConfigRow(saved.first, saved.second);
    // The record does not say which title the current configuration came from, so the first saved
    // one with equal contents lends its title. If none is equal, the title stays empty.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_configs.at(m_list->item(i)->data(IdRole).toInt()) == settings.GarminMap) {
            m_title->setText(m_list->item(i)->text());
            break;
        }
    }
    ShowConfig(settings.GarminMap);
    // Paths present at opening count as already accepted. They are trimmed because
    // KeepMissingPaths compares them with trimmed text.
    m_keptMapPath = settings.GarminMap.mapPath;
    TrimRightInPlace(m_keptMapPath);
    m_keptTypPath = settings.GarminMap.typPath;
    TrimRightInPlace(m_keptTypPath);
    m_projectionGroup->Show(m_projection);
    m_preview->ZoomToOutlines();
    // Draws the preview at once; a projection that fails the test is therefore reported as soon as
    // the page opens.
    TestProjection();
}

// IDs only count up and are not reused after a removal. A row thus finds its configuration
// whatever its position, which a row number could not ensure.
void CPrefGarminMap::AddConfigRow(const std::wstring& title, const GarminMapConfig& config)
{
    auto* item = new QListWidgetItem(Q(title), m_list);
    item->setData(IdRole, m_nextId);
    m_configs[m_nextId++] = config;
}

void CPrefGarminMap::ShowConfig(const GarminMapConfig& config)
{
    m_mapPath->setText(Q(config.mapPath));
    m_typPath->setText(Q(config.typPath));
    m_typFilter->setText(Q(config.typFilter));
    m_tileFilter->setText(Q(config.tileFilter));
    // Whole-number division rounds down to a slider step: 73 becomes step 14, which
    // ConfigOfControls reads back as 70. Values outside 0 to 100 are clamped first.
    m_details->setValue(std::clamp(config.details, 0, 100) / 5);
    SelectFontScale(config.fontScale);
    // An unknown mode falls back to the first entry, "use defaults".
    m_typMode->setCurrentIndex(config.typMode >= 0 && config.typMode < m_typMode->count() ? config.typMode : 0);
    for (int i = 0; i < 4; ++i)
        m_flags[i]->setChecked((config.flags & FlagValues[i]) != 0);
}

GarminMapConfig CPrefGarminMap::ConfigOfControls() const
{
    GarminMapConfig config;
    config.mapPath = W(m_mapPath->text());
    config.typPath = W(m_typPath->text());
    config.typFilter = W(m_typFilter->text());
    config.tileFilter = W(m_tileFilter->text());
    config.details = m_details->value() * 5;
    config.fontScale = GetFontScale();
    // The index is -1 when nothing is selected, which is stored as 0.
    config.typMode = std::max(m_typMode->currentIndex(), 0);
    config.flags = 0;
    for (int i = 0; i < 4; ++i) {
        // Adding works like setting bits here, as each value is a different power of two and is
        // added at most once. Flags outside these four are not carried over.
        if (m_flags[i]->isChecked())
            config.flags += FlagValues[i];
    }
    // Removes trailing blanks, so configurations that differ only in these compare as equal in
    // OnInitDialog.
    config.TrimRight();
    return config;
}

int CPrefGarminMap::GetFontScale() const
{
    const int index = m_fontScale->currentIndex();
    return index >= 0 && index < 5 ? FontScales[index] : FontScales[0];
}

// A percentage that is not in the table selects the first entry, so an unusual stored scale is
// replaced by FontScales[0] when the page is saved.
void CPrefGarminMap::SelectFontScale(int percent)
{
    int index = 0;
    for (int i = 0; i < 5; ++i) {
        if (FontScales[i] == percent)
            index = i;
    }
    m_fontScale->setCurrentIndex(index);
}

bool CPrefGarminMap::ReadProjection()
{
    // Read reports the field it could not read through this pointer. Reading that field again with
    // ReadDouble produces the usual message and returns false.
    QLineEdit* bad = nullptr;
    if (m_projectionGroup->Read(m_projection, &bad))
        return true;
    double ignored = 0.0;
    return ReadDouble(bad, ignored); // says why and puts the focus there
}

void CPrefGarminMap::ChoosePreset(int index)
{
    // The record's projection is passed along, not m_projection, so edits made on the page do not
    // feed into the preset's values.
    m_projectionGroup->FillFromPreset(index, Settings().GarminMapProj);
    TestProjection();
}

bool CPrefGarminMap::TestProjection()
{
    // ReadProjection has already told the user about an unreadable field, so no second message
    // follows.
    if (!ReadProjection())
        return false;
    // An empty message means that the projection could be used; otherwise it holds the text for
    // the user. OnKillActive does not call this test, so a failure here does not by itself keep
    // the user on the page.
    const std::wstring message = TestProjectionInPreview(m_projection, *m_preview);
    if (message.empty())
        return true;
    ShowMessageBox(this, message, L"Parameter check", MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

void CPrefGarminMap::LoadMapConfig()
{
    QListWidgetItem* item = m_list->currentItem();
    // A list can have a current row that is not selected; the buttons act only on a row the user
    // sees as chosen.
    if (item == nullptr || !item->isSelected())
        return;
    m_title->setText(item->text());
    // Replaces the contents of the controls, including unsaved edits. The projection is not part
    // of a configuration and stays as it is.
    ShowConfig(m_configs.at(item->data(IdRole).toInt()));
}

void CPrefGarminMap::SaveMapConfig()
{
    std::wstring title = W(m_title->text());
    // Trimmed before the comparison, so "Alps " finds the existing "Alps" instead of adding a near
    // twin. A title of blanks counts as empty.
    TrimRightInPlace(title);
    if (title.empty()) {
        ShowMessageBox(this, L"Please insert a configuration title.", L"Save Map Configuration", MessageIcon::Warning,
                       MessageButtons::Ok);
        m_title->setFocus(Qt::OtherFocusReason);
        return;
    }
    QListWidgetItem* row = nullptr;
    // The loop ends at the first match. The comparison is exact, so titles that differ in upper
    // and lower case are separate entries.
    for (int i = 0; i < m_list->count() && row == nullptr; ++i) {
        if (W(m_list->item(i)->text()) == title)
            row = m_list->item(i);
    }
    if (row != nullptr &&
        ShowMessageBox(this, L"A configuration with same title already exists.\nOverwrite?", L"Save Map Configuration",
                       MessageIcon::Warning, MessageButtons::OkCancel) != MessageResult::Ok)
        return;
    const GarminMapConfig config = ConfigOfControls();
    // Overwriting keeps the row, its position and its ID and changes only the stored
    // configuration. The filters are not checked here, only in OnKillActive.
    if (row != nullptr)
        m_configs[row->data(IdRole).toInt()] = config;
    else
        AddConfigRow(title, config);
}

void CPrefGarminMap::RemoveMapConfig()
{
    QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    const int row = m_list->row(item);
    // The ID has to be read before the item is deleted. takeItem only detaches the row, so
    // deleting it is up to this code.
    m_configs.erase(item->data(IdRole).toInt());
    delete m_list->takeItem(row);
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}

void CPrefGarminMap::BrowseMap()
{
    if (m_profile == nullptr)
        return;
    const std::wstring spec = W(m_mapPath->text());
    // The field may hold more than one path, separated by a bar, and the prompt starts from the
    // first. Without a bar, find returns npos and substr takes the whole text.
    const std::wstring first = spec.substr(0, spec.find(L'|'));
    const std::wstring path = PromptForFileName(
        *m_profile, true, IDS_OPEN_GARMIN_MAP, nullptr, first.c_str(), OFN_FILEMUSTEXIST,
        L"Garmin Map File (*.img)|*.img|All Files(*.*)|*.*||", nullptr, this, L"GarminMapFileOpenDir", 0);
    // An empty result leaves the field alone. A chosen file replaces the entire text, including
    // further paths after a bar.
    if (!path.empty())
        m_mapPath->setText(Q(path));
}

void CPrefGarminMap::BrowseTyp()
{
    if (m_profile == nullptr)
        return;
    const std::wstring current = W(m_typPath->text());
    const std::wstring path = PromptForFileName(
        *m_profile, true, IDS_OPEN_TYP_FILE, nullptr, current.c_str(), OFN_FILEMUSTEXIST,
        L"Garmin Typ File (*.typ)|*.typ|All Files(*.*)|*.*||", nullptr, this, L"GarminTypFileOpenDir", 0);
    if (!path.empty())
        m_typPath->setText(Q(path));
}

// The checks run from cheap to interactive for the paths: a syntax error in the map text is
// reported before missing files are asked about, since the question needs the parsed items. The
// first refusal ends the method and puts the user at that field.
bool CPrefGarminMap::OnKillActive()
{
    if (!ReadProjection())
        return false;

    const std::wstring mapPath = W(m_mapPath->text());
    std::size_t position = 0;
    GarminMapSpec spec;
    if (!spec.Parse(mapPath, &position))
        return Refuse(m_mapPath, SyntaxError(L"map file", mapPath, position, false));
    // The short circuit asks about the typ file only after the maps were accepted, so the user
    // sees one question at a time.
    if (!AcceptMissingMaps(spec, mapPath) || !AcceptMissingTyp(spec))
        return false;
    const std::wstring typFilter = W(m_typFilter->text());
    std::vector<TypFilterEntry> entries;
    TypFilterParser typParser;
    if (!typParser.Parse(typFilter, entries, position))
        return Refuse(m_typFilter, SyntaxError(L"typ filter", typFilter, position, false));
    const std::wstring tileFilter = W(m_tileFilter->text());
    TileFilterParser tileParser;
    // The last argument of SyntaxError is true here alone: a tile filter that breaks off too early
    // is reported as "unexpected end" instead of an empty rest.
    if (!tileParser.Parse(tileFilter, &position))
        return Refuse(m_tileFilter, SyntaxError(L"tile filter", tileFilter, position, true));
    return true;
}

bool CPrefGarminMap::AcceptMissingMaps(const GarminMapSpec& spec, const std::wstring& mapPath)
{
    std::vector<std::wstring> missing;
    for (const GarminMapSpec::Item& item : spec.Items()) {
        if (item.kind == GarminMapSpec::Missing)
            missing.push_back(item.path);
    }
    // The map field is passed twice, since it both takes the focus and carries the label quoted in
    // the question.
    return KeepMissingPaths(m_mapPath, m_mapPath, mapPath, missing, L"map file or folder", L"map files or folders",
                            m_keptMapPath);
}

bool CPrefGarminMap::AcceptMissingTyp(const GarminMapSpec& spec)
{
    // The TYP file is read only when the map is to be drawn with it.
    const std::wstring typPath = W(m_typPath->text());
    std::wstring path = typPath;
    TrimRightInPlace(path);
    std::vector<std::wstring> missing;
    // Index 2 is "use typ file". In the other modes, or with an empty path, missing stays empty
    // and the check passes.
    if (m_typMode->currentIndex() == 2 && !path.empty()) {
        // The path may refer to the map's folder, so it is expanded through the parsed map text
        // before the file is looked up. A folder of that name does not count as a file.
        const std::wstring expanded = spec.ExpandMapDir(path);
        if (!QFileInfo(Q(expanded)).isFile())
            missing.push_back(expanded);
    }
    // The label "Typ file" belongs to the mode combo, so that widget supplies the name in the
    // question, while the focus goes to the path field.
    return KeepMissingPaths(m_typPath, m_typMode, typPath, missing, L"typ file", L"typ files", m_keptTypPath);
}

bool CPrefGarminMap::KeepMissingPaths(QLineEdit* field, QWidget* labelled, const std::wstring& text,
                                      const std::vector<std::wstring>& missing, const wchar_t* one,
                                      const wchar_t* many, std::wstring& kept)
{
    // A path the page was opened with, or one the user chose to keep, is not
    // asked about again: a map on a disk that is not mounted stays set.
    std::wstring typed = text;
    TrimRightInPlace(typed);
    // The whole text is compared, not single paths: after a change to one of several paths, the
    // question lists each missing one again.
    if (missing.empty() || typed == kept)
        return true;
    std::wstring list;
    for (const std::wstring& path : missing)
        list += L"\n" + path;
    const std::size_t count = missing.size();
    const std::wstring label = GetControlLabel(this, labelled);
    const std::wstring question =
        (count == 1 ? L"This " + std::wstring(one) + L" in '" + label + L"' does not exist:"
                    : L"These " + std::wstring(many) + L" in '" + label + L"' do not exist:")
        + list + (count == 1 ? L"\n\nKeep the path anyway?" : L"\n\nKeep the paths anyway?");
    if (ShowMessageBox(this, question, {}, MessageIcon::Warning, MessageButtons::YesNo) == MessageResult::Yes) {
        // Remembers the answer, so leaving the page again with the same text does not repeat the
        // question.
        kept = typed;
        return true;
    }
    // After No, the text is selected and ready to be replaced, and false keeps the user on the
    // page.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return false;
}

void CPrefGarminMap::OnOK()
{
    AppSettings& settings = Settings();
    settings.GarminMap = ConfigOfControls();
    // Holds the values from the last successful ReadProjection, which OnKillActive runs before the
    // page is left.
    settings.GarminMapProj = m_projection;
    std::vector<TitledGarminMapConfig> saved;
    // Walks the rows rather than m_configs, so the configurations are saved in the order shown,
    // not in the order of their IDs.
    for (int i = 0; i < m_list->count(); ++i)
        saved.emplace_back(W(m_list->item(i)->text()), m_configs.at(m_list->item(i)->data(IdRole).toInt()));
    settings.GarminRecentMaps = FormatGarminMapConfigs(saved);
}
