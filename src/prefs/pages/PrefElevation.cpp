/*
 * Edits how ascent and descent are computed, where elevation files lie, and which elevation
 * sources are asked in which order. The source list carries its state in its rows: the position is
 * the rank, the check mark is the on/off switch, and the item data names the row in m_table.
 * FillSourceList unpacks this from one stored number per source, and OnOK packs it again.
 * OnKillActive checks the numeric fields that OnOK later converts without checking. OnTest builds
 * a temporary source from the current field contents, leaving the record untouched, and asks it on
 * another thread.
 */
#include "prefs/pages/PrefElevation.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/UPDialog.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "prefs/pages/PrefProxy.h"
#include "prefs/pages/PrefTop50Map.h"
#include "raster/dem/Top50dgm.h"
#include "services/elevation/ElevationSources.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

namespace {

// In metres; OnKillActive refuses a smaller distance, while exactly 10 passes.
constexpr double MinimumSampleDistance = 10.0;

} // namespace

// An empty span selects the program's own table. m_table only refers to the entries, so an array
// passed by the caller has to outlive the page.
CPrefElevation::CPrefElevation(AppSettings& copy, const CPrefProxy* proxy, const CPrefTop50Map* rasterMap,
                               GeoElevServerFactory factory, std::span<const ElevationSourceEntry> sources)
    : CPrefPage(DialogId, L"Elevation", copy), m_proxy(proxy), m_rasterMap(rasterMap), m_factory(std::move(factory)),
      m_table(sources.empty() ? ElevationSourceTable() : sources)
{
}

CPrefElevation::~CPrefElevation() = default;

// Looks in the program's table, not in m_table, so the number is no row of a list passed to the
// constructor. A number outside the table gives an empty text.
std::wstring CPrefElevation::SourceText(int source)
{
    const std::span<const ElevationSourceEntry> table = ElevationSourceTable();
    if (source < 0 || static_cast<std::size_t>(source) >= table.size())
        return {};
    return table[static_cast<std::size_t>(source)].shownName;
}

void CPrefElevation::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // The pattern also matches an empty text, so the field can be cleared while typing; ReadInt
    // decides in OnKillActive whether the content is acceptable.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);

    auto* model = new QGroupBox(QStringLiteral("Ascent/descent calculation"), this);
    auto* modelGrid = new QGridLayout(model);
    m_threshold = new QLineEdit(model);
    m_distance = new QLineEdit(model);
    m_sampleLimit = new QLineEdit(model);
    m_sampleLimit->setValidator(digits);
    modelGrid->addWidget(MakeLabel(QStringLiteral("Ascent/descent &threshold [m]"), m_threshold), 0, 0);
    modelGrid->addWidget(m_threshold, 0, 1);
    modelGrid->addWidget(MakeLabel(QStringLiteral("&Minimum sample distance [m]"), m_distance), 1, 0);
    modelGrid->addWidget(m_distance, 1, 1);
    modelGrid->addWidget(MakeLabel(QStringLiteral("Sample &count limit per route/track"), m_sampleLimit), 2, 0);
    modelGrid->addWidget(m_sampleLimit, 2, 1);
    auto* modelDefault = new QPushButton(QStringLiteral("&Default"), model);
    modelGrid->addWidget(modelDefault, 3, 1, Qt::AlignRight);
    layout->addWidget(model);

    auto* folders = new QGroupBox(QStringLiteral("Offline elevation data (*.hgt files)"), this);
    auto* folderGrid = new QGridLayout(folders);
    m_srtm1 = new QLineEdit(folders);
    m_srtm3 = new QLineEdit(folders);
    folderGrid->addWidget(MakeLabel(QStringLiteral("SRTM&1 data"), m_srtm1), 0, 0);
    folderGrid->addWidget(m_srtm1, 0, 1);
    folderGrid->addWidget(MakeLabel(QStringLiteral("SRTM&3 data"), m_srtm3), 1, 0);
    folderGrid->addWidget(m_srtm3, 1, 1);
    layout->addWidget(folders);

    auto* sources = new QGroupBox(QStringLiteral("Elevation queries"), this);
    auto* sourceGrid = new QGridLayout(sources);
    m_sources = new QListWidget(sources);
    m_sources->setFont(font());
    sourceGrid->addWidget(MakeLabel(QStringLiteral("Elevation data &sources"), m_sources), 0, 0, 1, 2);
    sourceGrid->addWidget(m_sources, 1, 0, 4, 1);
    auto* up = new QPushButton(QStringLiteral("&Up"), sources);
    auto* down = new QPushButton(QStringLiteral("D&own"), sources);
    auto* test = new QPushButton(QStringLiteral("&Test"), sources);
    sourceGrid->addWidget(up, 1, 1);
    sourceGrid->addWidget(down, 2, 1);
    sourceGrid->addWidget(test, 3, 1);
    m_smooth = new QCheckBox(QStringLiteral("Auto-smooth &elevation"), sources);
    NameButton(m_smooth);
    sourceGrid->addWidget(m_smooth, 5, 0, 1, 2);
    m_timeout = new QSpinBox(sources);
    m_timeout->setRange(0, 100000);
    auto* options = new QGridLayout;
    options->addWidget(MakeLabel(QStringLiteral("T&imeout [sec]"), m_timeout), 0, 0);
    options->addWidget(m_timeout, 0, 1);
    m_account = new QLineEdit(sources);
    options->addWidget(MakeLabel(QStringLiteral("GeoNames &account:"), m_account), 1, 0);
    options->addWidget(m_account, 1, 1);
    sourceGrid->addLayout(options, 6, 0, 1, 2);
    auto* sourcesDefault = new QPushButton(QStringLiteral("D&efault"), sources);
    sourceGrid->addWidget(sourcesDefault, 7, 1);
    layout->addWidget(sources);

    for (QPushButton* button : {modelDefault, up, down, test, sourcesDefault}) {
        NameButton(button);
        // Without this, Enter in a field could press one of these buttons instead of the dialog's
        // default button.
        button->setAutoDefault(false);
    }
    // The two Default buttons share a name without their accelerators.
    NameControl(modelDefault, QStringLiteral("Default model values"));
    // The button's text alone would give both buttons the same name, so this must come after the
    // loop, where NameButton has named them.
    NameControl(sourcesDefault, QStringLiteral("Default sources"));

    connect(modelDefault, &QPushButton::clicked, this, [this] { OnModelDefault(); });
    connect(up, &QPushButton::clicked, this, [this] { MoveCaretRow(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveCaretRow(1); });
    connect(test, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(sourcesDefault, &QPushButton::clicked, this, [this] { OnSourcesDefault(); });
}

void CPrefElevation::OnInitDialog()
{
    const AppSettings& settings = Settings();
    m_threshold->setText(FormatDoubleField(settings.AscDscThreshold));
    m_distance->setText(FormatDoubleField(settings.AscDscDist));
    m_sampleLimit->setText(QString::number(settings.AscDscSampleLimit));
    m_srtm1->setText(ToQString(settings.RegEntrySrtm1Path));
    m_srtm3->setText(ToQString(settings.RegEntrySrtm3Path));
    m_smooth->setChecked(settings.ElevSmoothDownload);
    m_timeout->setValue(settings.ElevTimeoutSecs);
    m_account->setText(ToQString(settings.ElevGeonamesUsername));
    FillSourceList(settings);
}

// Each stored word holds two things: the lowest bit says whether the source is on, the bits above
// it give the rank. Word 5 means rank 2 and on, word 4 means rank 2 and off.
void CPrefElevation::FillSourceList(const AppSettings& settings)
{
    m_sources->clear();
    std::vector<int> words;
    words.reserve(m_table.size());
    for (const ElevationSourceEntry& entry : m_table)
        words.push_back(StoredElevationWord(settings, entry.key));
    // Sorts row numbers rather than the entries, since m_table belongs to others and the row
    // number is needed later as the item's data.
    std::vector<int> order(m_table.size());
    std::iota(order.begin(), order.end(), 0);
    // Setting the lowest bit on both sides takes the on/off state out of the comparison: 4 and 5
    // both count as 5 and are equal. The stable sort then keeps such sources in table order, where
    // a plain sort could swap them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return (words[static_cast<std::size_t>(a)] | 1) < (words[static_cast<std::size_t>(b)] | 1);
    });
    for (int source : order) {
        const std::size_t row = static_cast<std::size_t>(source);
        auto* item = new QListWidgetItem(ToQString(m_table[row].shownName), m_sources);
        // The table row travels with the item, so MoveCaretRow can reorder the list without losing
        // which source a line stands for.
        item->setData(Qt::UserRole, source);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState((words[row] & 1) != 0 ? Qt::Checked : Qt::Unchecked);
    }
    if (m_sources->count() > 0)
        m_sources->setCurrentRow(0);
}

void CPrefElevation::MoveCaretRow(int step)
{
    const int row = m_sources->currentRow();
    const int target = row + step;
    // The test for a negative row is needed on its own: without a current row, row is -1, and a
    // step of 1 would give the valid looking target 0. At either end of the list the call does
    // nothing.
    if (row < 0 || target < 0 || target >= m_sources->count())
        return;
    // takeItem hands the item over to the caller, and insertItem gives it back to the list. The
    // same item is moved, so its check mark and source number stay with it.
    QListWidgetItem* item = m_sources->takeItem(row);
    m_sources->insertItem(target, item);
    m_sources->setCurrentRow(target);
}

// The values are fixed texts here, not taken from DefaultAppSettings as in OnSourcesDefault.
void CPrefElevation::OnModelDefault()
{
    m_threshold->setText(QStringLiteral("5"));
    m_distance->setText(QStringLiteral("300"));
    m_sampleLimit->setText(QStringLiteral("10000"));
}

void CPrefElevation::OnSourcesDefault()
{
    // Only the fields this button names: the folders keep what was typed.
    const AppSettings& defaults = DefaultAppSettings();
    m_timeout->setValue(defaults.ElevTimeoutSecs);
    m_smooth->setChecked(defaults.ElevSmoothDownload);
    m_account->clear();
    // Rebuilds the list, so changes of order and check marks made on the page are dropped and the
    // caret returns to the first row.
    FillSourceList(defaults);
}

bool CPrefElevation::OnKillActive()
{
    double threshold = 0;
    double distance = 0;
    int limit = 0;
    // The chain stops at the first field that fails, so the user gets one message at a time. The
    // sample limit may be 0 but not negative.
    if (!ReadDouble(m_threshold, threshold) || !ReadDouble(m_distance, distance) ||
        !ReadInt(m_sampleLimit, 0, INT_MAX, limit))
        return false;
    // Only the distance has a lower bound; the threshold is accepted with whatever number
    // ReadDouble delivers.
    if (distance < MinimumSampleDistance)
        return Refuse(m_distance, L"Minimum sample distance must be at least 10m.");
    return true;
}

void CPrefElevation::OnOK()
{
    AppSettings& settings = Settings();
    // The fields passed OnKillActive.
    settings.AscDscDist = m_distance->text().trimmed().toDouble();
    settings.AscDscThreshold = m_threshold->text().trimmed().toDouble();
    settings.AscDscSampleLimit = m_sampleLimit->text().trimmed().toInt();
    settings.ElevSmoothDownload = m_smooth->isChecked();
    settings.ElevTimeoutSecs = m_timeout->value();
    settings.ElevGeonamesUsername = FromQString(m_account->text());
    settings.RegEntrySrtm1Path = FromQString(m_srtm1->text());
    settings.RegEntrySrtm3Path = FromQString(m_srtm3->text());
    // Packs rank and state into the form FillSourceList reads: a checked item in row 3 is stored
    // as 7, an unchecked one as 6. Ranks are numbered afresh from 0, so gaps or equal ranks in the
    // old record disappear.
    for (int row = 0; row < m_sources->count(); ++row) {
        const QListWidgetItem* item = m_sources->item(row);
        const int source = item->data(Qt::UserRole).toInt();
        if (source >= 0 && static_cast<std::size_t>(source) < m_table.size())
            StoreElevationWord(settings, m_table[static_cast<std::size_t>(source)].key,
                               row * 2 + (item->checkState() == Qt::Checked ? 1 : 0));
    }
}

// The field contents are gathered on the window thread before the worker starts, because widgets
// must not be read from another thread. The result is shown after the worker has ended.
void CPrefElevation::OnTest()
{
    const QListWidgetItem* item = m_sources->currentItem();
    if (item == nullptr)
        return;
    const AppSettings& settings = Settings();
    const int source = item->data(Qt::UserRole).toInt();
    if (source < 0 || static_cast<std::size_t>(source) >= m_table.size())
        return;
    const ElevationSourceEntry& entry = m_table[static_cast<std::size_t>(source)];
    const std::wstring srtm1 = FromQString(m_srtm1->text());
    const std::wstring srtm3 = FromQString(m_srtm3->text());
    const std::wstring account = FromQString(m_account->text());
    // The Raster Map page's current entry takes precedence over the record, so a folder not yet
    // stored can be tested. Without that page the record's folder is used.
    const std::wstring baseFolder = m_rasterMap != nullptr ? m_rasterMap->GetBaseFolder() : settings.Top50Dir;

    // What a failed test names: the setting the source needs and lacks.
    std::wstring explanation;
    // A missing setting does not prevent the test; the source is still asked, and the explanation
    // appears only if it fails. The first matching case wins.
    if (entry.needsAccount && account.empty())
        explanation = L"No GeoNames account defined in this settings.";
    else if (entry.data == ElevationData::Top50Folder && baseFolder.empty())
        explanation = L"No base folder defined in \"Raster Map\" settings. The base folder is required to "
                      L"identify the Top50 elevation data.";
    else if (entry.data == ElevationData::Srtm3Folder && srtm3.empty())
        explanation = L"No SRTM3 data folder defined in this settings.";
    else if (entry.data == ElevationData::Srtm1Folder && srtm1.empty())
        explanation = L"No SRTM1 data folder defined in this settings.";

    // The source is made from the settings as this page's fields and those
    // of the Proxy page give them.
    AppSettings fields = settings;
    // Changes go into the copy, so testing stores nothing in the record.
    fields.RegEntrySrtm1Path = srtm1;
    fields.RegEntrySrtm3Path = srtm3;
    fields.ElevGeonamesUsername = account;
    fields.ElevTimeoutSecs = m_timeout->value();
    GeoElevServerArgs args =
        ElevationSourceArgs(fields, CPrefProxy::ServiceOptionsOf(fields, ServiceKind::Elevation, m_proxy));
    // The number is the row in m_table, by which a factory passed to the constructor tells the
    // sources apart.
    args.source = source;
    // The Top50 model is loaded only when the source asks for it, and lives
    // until the test ends.
    std::unique_ptr<Top50dgm> model;
    // The lambda refers to model and baseFolder of this call, so args must not be used after
    // OnTest returns. Each call loads a new model and frees the previous one, which leaves only
    // the latest pointer valid.
    args.top50 = [&]() -> Top50dgm* {
        if (baseFolder.empty())
            return nullptr;
        model = std::make_unique<Top50dgm>();
        model->Load(baseFolder, 0);
        return model.get();
    };
    // A web source may take its time, and the Top50 model is read from
    // disc: the source is made and asked off the window thread, under a
    // progress window whose Cancel ends the test.
    const std::wstring caption = L"Elevation Data Source Test";
    const std::wstring name = FromQString(item->text());
    bool passed = false;
    const bool completed = RunCancellable(this, caption, [&](UPDialogProgress& progress) {
        progress.SendText(L"Testing the elevation data source\r\n\"" + name + L"\" ...");
        // The source can poll this while it waits, which lets Cancel take effect during a long
        // request. It refers to the progress object and is valid only while the worker runs.
        args.options.stop = [&progress] { return progress.IsCancelled(); };
        // A factory takes the place of the table row's own way of making the source. If no source
        // comes back, passed stays false and the test counts as failed.
        if (std::unique_ptr<GeoElevServer> server = m_factory ? m_factory(args) : MakeElevationSource(entry, args))
            passed = server->IsAvailable();
    });
    // After a cancel, passed says nothing about the source, so no result is shown.
    if (!completed)
        return;

    std::wstring text = L"\"" + name + L"\"\nTest ";
    if (passed) {
        text += L"passed.";
    } else {
        text += L"failed.";
        if (!explanation.empty())
            text += L"\n\n" + explanation;
    }
    ShowMessageBox(this, text, caption, MessageIcon::Warning, MessageButtons::Ok);
}
