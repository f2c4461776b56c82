#pragma once

#include "prefs/sheet/PrefPage.h"

#include <functional>

class CColorPickerCB;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UPDialogProgress;
struct DeviceSearchRequest;

// "Data Transfer/Live Tracking": the Garmin link of transfers and the look of
// sent tracks, the receiver followed live with its sampling, display and log
// options, and the buttons that search for or test a device.
class CPrefDevice : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 177;

    explicit CPrefDevice(AppSettings& copy);
    ~CPrefDevice() override;

    // A bad number, a baud rate that is no number, an interval below 200 ms,
    // a negative or unreadable TMG threshold and a log without folder keep
    // the user on the page.
    bool OnKillActive() override;
    void OnOK() override;

    // The worker of the search's progress dialog; the block's user data is
    // the DeviceSearchRequest. False when the user cancelled.
    static bool SearchWorker(UPDialogProgress& progress);

    // Called on every request before its search runs (tests set the ports
    // and the USB link it sees); empty by default.
    using RequestPreparer = std::function<void(DeviceSearchRequest&)>;
    static RequestPreparer SetRequestPreparer(RequestPreparer preparer);

    // The baud rate field read as an unsigned number in C notation (decimal,
    // 0x hexadecimal, leading 0 octal): 0 when empty, -1 when it is no such
    // number. With report, -1 also says so and puts the focus on the field.
    int ReadBaudRate(bool report) const;
    // The TMG threshold: 0 when empty, -1 unless a finite number not below 0.
    double ReadTmgThreshold() const;

protected:
    void CreateControls() override;
    void OnInitDialog() override;
    // Up and Down step the number fields within their spin range.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the values of the record in every field of the page.
    void ShowValues(const AppSettings& values);
    void OnDefault();
    void OnSearchTransfer();
    void OnTestTransfer();
    void OnSearchLive();
    void OnTestLive();
    // Runs the request under the progress dialog and shows its message;
    // false when the user cancelled.
    bool RunSearch(DeviceSearchRequest& request, const std::wstring& caption);
    // The live-tracking buttons refuse while the live tracker runs.
    bool RefuseWhileTracking();
    int SelectedLiveLink() const;
    void SelectLiveLink(int link);

    QRadioButton* m_garminCom = nullptr;
    QRadioButton* m_garminUsb = nullptr;
    QCheckBox* m_usbStrict = nullptr;
    QLineEdit* m_transferPort = nullptr;
    QComboBox* m_trackShow = nullptr;
    CColorPickerCB* m_trackColour = nullptr;
    QRadioButton* m_liveNmea = nullptr;
    QRadioButton* m_liveUsb = nullptr;
    QRadioButton* m_liveCom = nullptr;
    QLineEdit* m_livePort = nullptr;
    QComboBox* m_baudRate = nullptr;
    QLineEdit* m_interval = nullptr;
    QCheckBox* m_centerCursor = nullptr;
    QCheckBox* m_showInfo = nullptr;
    QLineEdit* m_tmgThreshold = nullptr;
    QCheckBox* m_enableLog = nullptr;
    QLineEdit* m_logFolder = nullptr;
};
