/*
 * Builds the settings page for GPS transfer and live tracking, checks its fields and runs device
 * searches and tests from it. OnInitDialog fills the lists once and ShowValues then puts settings
 * into the controls, as it also does for the defaults. OnKillActive refuses bad input, while OnOK
 * saves silently and keeps the stored value of a number field that cannot be read. The search and
 * test buttons fill a DeviceSearchRequest from the controls and pass it to RunSearch, which runs
 * it behind a progress dialog; a successful search writes its findings back into the controls, not
 * into the settings.
 */
#include "prefs/pages/PrefDevice.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/ColorPickerCB.h"
#include "controls/qt/UPDialog.h"
#include "devices/search/DeviceSearch.h"
#include "devices/tables/GarminTables.h"
#include "geo/base/TextHelpers.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The position is the stored value of DeviceTrackShow (0, 1 or 2), so changing the order would
// change what saved settings mean. ShowValues accepts exactly these three.
const char* const TrackShowNames[] = {"never visible", "always visible", "user defined"};
const char* const BaudRates[] = {"4800", "9600", "14400", "19200", "38400", "56000", "115200"};

// The spin ranges of the number fields.
constexpr int PortLow = 1;
constexpr int PortHigh = 255;
constexpr int IntervalLow = 200;
// Limits the arrow keys alone; a typed interval may go up to INT_MAX, as OnKillActive checks the
// lower bound but not this one.
constexpr int IntervalHigh = 60000;
const char* const SpinLow = "kvSpinLow";
const char* const SpinHigh = "kvSpinHigh";

// One preparer shared by all instances of the page, empty until SetRequestPreparer sets it.
CPrefDevice::RequestPreparer& Preparer()
{
    static CPrefDevice::RequestPreparer preparer;
    return preparer;
}

// The progress dialog's block as the search sees it.
class DialogSearchProgress : public DeviceSearchProgress {
public:
    explicit DialogSearchProgress(UPDialogProgress& progress) : m_progress(progress) {}
    void SetText(const std::wstring& text) override { m_progress.SendText(text); }
    void SetPercent(int percent) override { m_progress.SendProgress(percent); }
    bool IsCancelled() const override { return m_progress.IsCancelled(); }

private:
    UPDialogProgress& m_progress;
};

QPushButton* MakeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CPrefDevice::CPrefDevice(AppSettings& copy) : CPrefPage(DialogId, L"Data Transfer/Live Tracking", copy) {}

CPrefDevice::~CPrefDevice() = default;

// Hands back the previous preparer, so a caller can install its own for a while and restore the
// old one afterwards.
CPrefDevice::RequestPreparer CPrefDevice::SetRequestPreparer(RequestPreparer preparer)
{
    return std::exchange(Preparer(), std::move(preparer));
}

void CPrefDevice::CreateControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* transfer = new QGroupBox(QStringLiteral("Data t&ransfer"), this);
    auto* transferLayout = new QGridLayout(transfer);
    // Radio buttons with the same parent exclude each other, so the group box as parent keeps this
    // choice separate from the one under live tracking.
    m_garminCom = new QRadioButton(QStringLiteral("Garmin (COM)"), transfer);
    m_garminUsb = new QRadioButton(QStringLiteral("Garmin (USB)"), transfer);
    m_usbStrict = new QCheckBox(QStringLiteral("Strictly conforming to Garmin spec"), transfer);
    m_transferPort = new QLineEdit(transfer);
    m_trackShow = new QComboBox(transfer);
    m_trackColour = new CColorPickerCB(transfer);
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_garminCom), static_cast<QAbstractButton*>(m_garminUsb),
                                    static_cast<QAbstractButton*>(m_usbStrict)})
        NameButton(button);
    transferLayout->addWidget(m_garminCom, 0, 0);
    transferLayout->addWidget(MakeLabel(QStringLiteral("COM port:"), m_transferPort), 0, 1);
    transferLayout->addWidget(m_transferPort, 0, 2);
    transferLayout->addWidget(m_garminUsb, 1, 0);
    transferLayout->addWidget(m_usbStrict, 1, 1, 1, 2);
    transferLayout->addWidget(MakeLabel(QStringLiteral("Send track visibility:"), m_trackShow), 2, 0);
    transferLayout->addWidget(m_trackShow, 2, 1, 1, 2);
    transferLayout->addWidget(MakeLabel(QStringLiteral("Send track color:"), m_trackColour), 3, 0);
    transferLayout->addWidget(m_trackColour, 3, 1, 1, 2);
    auto* search = MakeButton(QStringLiteral("&Search"), transfer);
    auto* test = MakeButton(QStringLiteral("&Test"), transfer);
    transferLayout->addWidget(search, 0, 3);
    transferLayout->addWidget(test, 1, 3);
    transferLayout->setColumnStretch(2, 1);
    layout->addWidget(transfer);

    auto* live = new QGroupBox(QStringLiteral("Li&ve tracking"), this);
    auto* liveLayout = new QGridLayout(live);
    m_liveNmea = new QRadioButton(QStringLiteral("NMEA (COM)"), live);
    m_liveUsb = new QRadioButton(QStringLiteral("Garmin (USB)"), live);
    m_liveCom = new QRadioButton(QStringLiteral("Garmin (COM)"), live);
    m_livePort = new QLineEdit(live);
    m_baudRate = new QComboBox(live);
    m_baudRate->setEditable(true);
    // Without this, pressing Enter in the editable box would add a typed rate to the list.
    m_baudRate->setInsertPolicy(QComboBox::NoInsert);
    m_interval = new QLineEdit(live);
    m_centerCursor = new QCheckBox(QStringLiteral("Center cursor"), live);
    m_showInfo = new QCheckBox(QStringLiteral("Show position info"), live);
    m_tmgThreshold = new QLineEdit(live);
    m_enableLog = new QCheckBox(QStringLiteral("Log to folder (folder name required)"), live);
    m_logFolder = new QLineEdit(live);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_liveNmea), static_cast<QAbstractButton*>(m_liveUsb),
          static_cast<QAbstractButton*>(m_liveCom), static_cast<QAbstractButton*>(m_centerCursor),
          static_cast<QAbstractButton*>(m_showInfo), static_cast<QAbstractButton*>(m_enableLog)})
        NameButton(button);
    NameControl(m_logFolder, QStringLiteral("Log folder"));
    liveLayout->addWidget(m_liveNmea, 0, 0);
    liveLayout->addWidget(MakeLabel(QStringLiteral("COM port:"), m_livePort), 0, 1);
    liveLayout->addWidget(m_livePort, 0, 2);
    liveLayout->addWidget(m_liveUsb, 1, 0);
    liveLayout->addWidget(MakeLabel(QStringLiteral("NMEA baud rate:"), m_baudRate), 1, 1);
    liveLayout->addWidget(m_baudRate, 1, 2);
    liveLayout->addWidget(m_liveCom, 2, 0);
    liveLayout->addWidget(MakeLabel(QStringLiteral("Interval [msec]:"), m_interval), 2, 1);
    liveLayout->addWidget(m_interval, 2, 2);
    liveLayout->addWidget(m_centerCursor, 3, 0);
    liveLayout->addWidget(MakeLabel(QStringLiteral("TMG threshold [m/s]:"), m_tmgThreshold), 3, 1);
    liveLayout->addWidget(m_tmgThreshold, 3, 2);
    liveLayout->addWidget(m_showInfo, 4, 0);
    liveLayout->addWidget(m_enableLog, 5, 0, 1, 3);
    liveLayout->addWidget(m_logFolder, 6, 0, 1, 3);
    auto* searchLive = MakeButton(QStringLiteral("Searc&h"), live);
    auto* testLive = MakeButton(QStringLiteral("Te&st"), live);
    liveLayout->addWidget(searchLive, 0, 3);
    liveLayout->addWidget(testLive, 1, 3);
    liveLayout->setColumnStretch(2, 1);
    layout->addWidget(live);

    auto* footer = new QHBoxLayout;
    auto* note = new QLabel(QStringLiteral("NMEA\t... National Marine Electronics Association\n"
                                           "TMG\t... Track Made Good, actual course"),
                            this);
    footer->addWidget(note, 1);
    auto* defaults = MakeButton(QStringLiteral("&Default"), this);
    footer->addWidget(defaults, 0, Qt::AlignBottom);
    layout->addLayout(footer);
    layout->addStretch(1);

    for (QPushButton* button : {search, test, searchLive, testLive, defaults})
        NameButton(button);
    connect(defaults, &QPushButton::clicked, this, &CPrefDevice::OnDefault);
    connect(search, &QPushButton::clicked, this, &CPrefDevice::OnSearchTransfer);
    connect(test, &QPushButton::clicked, this, &CPrefDevice::OnTestTransfer);
    connect(searchLive, &QPushButton::clicked, this, &CPrefDevice::OnSearchLive);
    connect(testLive, &QPushButton::clicked, this, &CPrefDevice::OnTestLive);

    // Plain line edits get spin behavior: the range is stored as properties on the field itself,
    // so the one eventFilter serves all three without knowing which field it has.
    const std::pair<QLineEdit*, std::pair<int, int>> spins[] = {{m_transferPort, {PortLow, PortHigh}},
                                                                {m_livePort, {PortLow, PortHigh}},
                                                                {m_interval, {IntervalLow, IntervalHigh}}};
    for (const auto& [field, range] : spins) {
        field->setProperty(SpinLow, range.first);
        field->setProperty(SpinHigh, range.second);
        field->installEventFilter(this);
    }
}

void CPrefDevice::OnInitDialog()
{
    // The lists must be filled before ShowValues, which selects entries by index and color.
    // Filling them here and not there keeps the Default button from adding every entry again.
    for (const char* name : TrackShowNames)
        m_trackShow->addItem(QString::fromLatin1(name));
    for (int i = 0; i < GetGarminColorCount(); ++i) {
        const GarminColor& colour = GetGarminColor(i);
        m_trackColour->AddColor(ToQString(colour.name), colour.color);
    }
    for (const char* rate : BaudRates)
        m_baudRate->addItem(QString::fromLatin1(rate));
    ShowValues(Settings());
}

void CPrefDevice::ShowValues(const AppSettings& s)
{
    (s.DeviceInterface == 1 ? m_garminUsb : m_garminCom)->setChecked(true);
    m_usbStrict->setChecked(s.DeviceUsbStrict);
    m_transferPort->setText(QString::number(s.DeviceComGps));
    // A stored value outside 0 to 2 shows as "always visible", and OnOK then saves it as 1.
    m_trackShow->setCurrentIndex(s.DeviceTrackShow >= 0 && s.DeviceTrackShow <= 2 ? s.DeviceTrackShow : 1);
    // A colour outside the table leaves the list without selection and is kept.
    m_trackColour->setCurrentIndex(-1);
    m_trackColour->SelectColor(s.DeviceTrackColor);
    SelectLiveLink(s.NmeaInterface);
    m_livePort->setText(QString::number(s.NmeaComPort));
    m_baudRate->setEditText(QString::number(static_cast<unsigned>(s.NmeaBaudRate)));
    m_interval->setText(QString::number(s.NmeaIntervalmsec));
    m_centerCursor->setChecked(s.NmeaCenterCursor);
    m_showInfo->setChecked(s.NmeaShowInfo);
    // One decimal at least ("0.0"), more when one would change the value.
    QString tmg = QString::asprintf("%.1f", s.NmeaTmgThreshold);
    // 0.5 prints as "0.5" and reads back equal, so it stays. 0.25 loses a digit and reads back
    // different, so the longer form is shown; otherwise OK without any edit would round the
    // setting.
    if (tmg.toDouble() != s.NmeaTmgThreshold)
        tmg = FormatDoubleField(s.NmeaTmgThreshold);
    m_tmgThreshold->setText(tmg);
    m_enableLog->setChecked(s.NmeaEnableLog);
    m_logFolder->setText(ToQString(s.NmeaLogFolder));
}

// The stored numbering is 0 for NMEA, 1 for Garmin USB and 2 for Garmin COM; live search requests
// use the same one. SelectLiveLink is the inverse and shows any other number as NMEA.
int CPrefDevice::SelectedLiveLink() const
{
    if (m_liveNmea->isChecked())
        return 0;
    return m_liveCom->isChecked() ? 2 : 1;
}

void CPrefDevice::SelectLiveLink(int link)
{
    (link == 1 ? m_liveUsb : link == 2 ? m_liveCom : m_liveNmea)->setChecked(true);
}

// Returns 0 for an empty box and -1 for text that is no valid rate, so callers test for a negative
// result. With report set, a bad rate also goes to Refuse with a message; OnOK passes false to
// stay silent.
int CPrefDevice::ReadBaudRate(bool report) const
{
    const std::string text = m_baudRate->currentText().trimmed().toStdString();
    if (text.empty())
        return 0;
    int rate = -1;
    // strtoull accepts a sign and would turn "-1" into a huge value, so the text must start with a
    // digit.
    if (text[0] >= '0' && text[0] <= '9') {
        // strtoull sets errno on overflow but does not clear it on success, so an old error would
        // make a good rate look bad.
        errno = 0;
        char* end = nullptr;
        // Base 0 follows C notation: "4800" is decimal, "0x12C0" is the same rate in hex, and a
        // leading 0 means octal.
        const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
        // end must sit at the terminator, which rejects "9600x", and the INT_MAX test comes before
        // the cast so that the value fits an int.
        if (errno == 0 && *end == '\0' && value <= INT_MAX)
            rate = static_cast<int>(value);
    }
    if (rate < 0 && report)
        Refuse(m_baudRate, L"Invalid NMEA baud rate.");
    return rate;
}

double CPrefDevice::ReadTmgThreshold() const
{
    const std::wstring text = FromQString(m_tmgThreshold->text().trimmed());
    if (text.empty())
        return 0.0;
    double value = 0.0;
    // -1.0 stands for unusable text, since an accepted threshold is never negative. isfinite is
    // needed because NaN compares false with 0 and would pass the sign test.
    if (!ParseDoubleStrict(text, value) || !std::isfinite(value) || value < 0.0)
        return -1.0;
    return value;
}

// Stops at the first bad field. The ports are read only for the check, so both go into the same
// variable; OnOK reads the fields again when saving.
bool CPrefDevice::OnKillActive()
{
    int port = 0;
    int interval = 0;
    if (!ReadInt(m_transferPort, PortLow, PortHigh, port) || !ReadInt(m_livePort, PortLow, PortHigh, port) ||
        !ReadInt(m_interval, 0, INT_MAX, interval))
        return false;
    if (ReadBaudRate(true) < 0)
        return false;
    // ReadInt was given 0 as the lower bound so that 150, for example, gets as far as this
    // message, which names the actual minimum.
    if (interval < IntervalLow)
        return Refuse(m_interval, L"The sample interval must be at least 200ms.");
    if (ReadTmgThreshold() < 0.0)
        return Refuse(m_tmgThreshold, L"Invalid TMG threshold value.");
    if (m_enableLog->isChecked() && m_logFolder->text().isEmpty())
        return Refuse(m_logFolder, L"Live tracking log is enabled but the destination folder is not specified.");
    return true;
}

void CPrefDevice::OnOK()
{
    AppSettings& s = Settings();
    const auto number = [](QLineEdit* field, int fallback) {
        bool ok = false;
        const int value = field->text().trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    s.DeviceComGps = number(m_transferPort, s.DeviceComGps);
    s.DeviceInterface = m_garminUsb->isChecked() ? 1 : 0;
    s.DeviceTrackShow = m_trackShow->currentIndex() >= 0 ? m_trackShow->currentIndex() : 1;
    if (m_trackColour->currentIndex() >= 0)
        s.DeviceTrackColor = m_trackColour->GetSelectedColor();
    s.NmeaInterface = SelectedLiveLink();
    s.NmeaComPort = number(m_livePort, s.NmeaComPort);
    const int rate = ReadBaudRate(false);
    if (rate >= 0)
        s.NmeaBaudRate = rate;
    s.NmeaIntervalmsec = number(m_interval, s.NmeaIntervalmsec);
    s.NmeaCenterCursor = m_centerCursor->isChecked();
    s.NmeaShowInfo = m_showInfo->isChecked();
    // Logging is saved as on only with a folder, the same rule OnKillActive enforces, while the
    // folder is saved even when logging is off.
    s.NmeaEnableLog = m_enableLog->isChecked() && !m_logFolder->text().isEmpty();
    s.NmeaLogFolder = FromQString(m_logFolder->text());
    s.DeviceUsbStrict = m_usbStrict->isChecked();
    const double tmg = ReadTmgThreshold();
    if (tmg >= 0.0)
        s.NmeaTmgThreshold = tmg;
}

void CPrefDevice::OnDefault() { ShowValues(DefaultAppSettings()); }

bool CPrefDevice::SearchWorker(UPDialogProgress& progress)
{
    // The cast matches the request pointer RunSearch passes to the dialog; both must change
    // together. The search writes its outcome into that same object.
    auto& request = *static_cast<DeviceSearchRequest*>(progress.GetUserData());
    DialogSearchProgress report(progress);
    return DeviceSearch::Run(request, report);
}

// The request belongs to the caller and must live until this returns, as the worker fills it in
// place. False means cancelled, true only that it was not, so the searches also look at found.
bool CPrefDevice::RunSearch(DeviceSearchRequest& request, const std::wstring& caption)
{
    if (Preparer())
        Preparer()(request);
    CUPDialog dialog(this, &CPrefDevice::SearchWorker, &request, caption, true);
    if (dialog.DoModal() == CUPDialog::kResultCancelled)
        return false;
    ShowMessageBox(this, request.message, caption, request.found ? MessageIcon::Information : MessageIcon::Warning);
    return true;
}

void CPrefDevice::OnSearchTransfer()
{
    DeviceSearchRequest request;
    if (!ReadInt(m_transferPort, PortLow, PortHigh, request.port))
        return;
    request.mode = DeviceSearchRequest::SearchTransfer;
    request.strict = m_usbStrict->isChecked() ? 1 : 0;
    if (!RunSearch(request, L"Search Data Transfer Device") || !request.found)
        return;
    (request.interface == 1 ? m_garminUsb : m_garminCom)->setChecked(true);
    // Interface 1 is USB, which has no COM port, so the port field keeps its text.
    if (request.interface != 1)
        m_transferPort->setText(QString::number(request.port));
}

void CPrefDevice::OnTestTransfer()
{
    DeviceSearchRequest request;
    if (!ReadInt(m_transferPort, PortLow, PortHigh, request.port))
        return;
    request.mode = DeviceSearchRequest::TestTransfer;
    request.strict = m_usbStrict->isChecked() ? 1 : 0;
    // A test only reports: unlike a search it takes the interface from the radio buttons, and it
    // writes nothing back.
    request.interface = m_garminUsb->isChecked() ? 1 : 0;
    RunSearch(request, L"Test Data Transfer");
}

bool CPrefDevice::RefuseWhileTracking()
{
    if (!Settings().NmeaActive)
        return false;
    ShowMessageBox(this, L"This function is not available as long as the live tracker is active.", {},
                   MessageIcon::Warning);
    return true;
}

void CPrefDevice::OnSearchLive()
{
    if (RefuseWhileTracking())
        return;
    DeviceSearchRequest request;
    if (!ReadInt(m_livePort, PortLow, PortHigh, request.port))
        return;
    request.baud = ReadBaudRate(true);
    if (request.baud < 0)
        return;
    request.mode = DeviceSearchRequest::SearchLive;
    if (!RunSearch(request, L"Search Live Tracking Device") || !request.found)
        return;
    SelectLiveLink(request.interface);
    if (request.interface != 1) {
        m_livePort->setText(QString::number(request.port));
        // The rate belongs to NMEA alone: a find on Garmin COM (2) updates the port and leaves the
        // rate as typed.
        if (request.interface == 0)
            m_baudRate->setEditText(QString::number(request.baud));
    }
}

void CPrefDevice::OnTestLive()
{
    if (RefuseWhileTracking())
        return;
    DeviceSearchRequest request;
    if (!ReadInt(m_livePort, PortLow, PortHigh, request.port))
        return;
    request.baud = ReadBaudRate(true);
    if (request.baud < 0)
        return;
    request.mode = DeviceSearchRequest::TestLive;
    request.interface = SelectedLiveLink();
    RunSearch(request, L"Test Live Tracking");
}

bool CPrefDevice::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int low = field->property(SpinLow).toInt();
            const int high = field->property(SpinHigh).toInt();
            bool ok = false;
            long long value = field->text().trimmed().toLongLong(&ok);
            // Text that is no number starts at the low end. With the interval range, "60000" and
            // Up gives 60001 and is held at 60000, while "50" and Up gives 51 and is raised to
            // 200.
            value = ok ? value + (key == Qt::Key_Up ? 1 : -1) : low;
            field->setText(QString::number(value < low ? low : value > high ? high : value));
            // With the whole text selected, the next typed digit replaces the value.
            field->selectAll();
            return true;
        }
    }
    return CPrefPage::eventFilter(watched, event);
}
