#pragma once

#include "controls/qt/ResizableDialog.h"
#include "dialogs/raster/DlgRefine.h"
#include "raster/creator/MapCreator.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class CCalibrationCtrl;
class CDlgMapImport;
class DecodeCancel;
class CDlgPumpProgress;
class IGeoRef;
class IMapUpdate;
class MapImportImage;
class Profile;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppSettings;

// What the write of a map shows while it runs: the progress window and the
// text before the counts.
struct ImportProgressContext {
    CDlgMapImport* dialog = nullptr;
    CDlgPumpProgress* progress = nullptr;
    std::wstring text;
};

// The progress of the map writer and the colour reduction: "<text>: done of
// total" and the bar. A cancel request asks first, since a stopped write of
// a sheet being re-calibrated leaves it as it was only when the writer gets
// that far; answered OK the work stops (false), else the request is
// withdrawn and the work goes on.
bool ImportProgressCallback(unsigned done, unsigned total, void* context);

// "Import Map": the modeless window in which a picture or an existing
// polynomial or Web Mercator sheet becomes a calibrated raster map. The user
// opens the source, places numbered reference points on it, gives each its
// coordinates, picks a fit and saves; the sheet written can be reduced to 16
// or 256 colours. In re-calibration mode an existing sheet is opened from
// the map view and written back over itself when the window closes.
//
// The window deletes itself when it is closed; the owner keeps a QPointer.
class CDlgMapImport : public CResizableDialog {
    Q_OBJECT

public:
    static constexpr const wchar_t* Section = L"Appearance\\DlgMapImport";
    // Tiles the drawing of a sheet keeps in memory.
    static constexpr std::size_t SheetTileCache = 360;

    // The settings give the coordinate formats and the colour reduction's
    // switches; the map update interface announces each write to the views;
    // the sources feed Refine. All of them must outlive the window.
    CDlgMapImport(QWidget* parent, AppSettings& settings, IMapUpdate* update, Profile& profile,
                  CDlgRefine::Sources refineSources);
    ~CDlgMapImport() override;

    // Opens a sheet to change its calibration: refused (false) while a
    // picture is shown or re-calibration is already on. When the sheet
    // cannot be opened the window says why and stays an import window.
    bool OpenForRecalibration(const std::wstring& path);
    // Opens a sheet or a picture. The shown source is given up first, so
    // that no two pictures are held at once; on failure the window says why
    // and shows none. A picture is read off the window's thread, which goes
    // on answering; its progress window shows after progressDelayMs, and
    // its Cancel gives the picture up (false, without a message). Refused
    // (false) while another source is being opened.
    bool OpenImage(const std::wstring& path);
    // Writes the calibrated map (path empty: asks for one). The Ctrl key
    // held at the call writes only the header. True when written.
    bool SaveMap(const std::wstring& path);
    // Whether the shown source may be given up: asks to save unsaved changes.
    bool QueryClose();
    // Closes the window once QueryClose has allowed it, without asking again.
    void CloseAsked();

    // The keys held down, asked at the start of SaveMap (the keyboard's own
    // state, however the button was pressed); tests put their own here.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // The delay before the progress window of a write or of the read of a
    // picture shows itself.
    unsigned progressDelayMs = 1000;

    bool IsRecalibration() const { return m_recalibration; }
    // A picture is being read (OpenImage has not returned).
    bool IsOpening() const { return m_opening != nullptr; }
    bool IsModified() const { return m_modified; }
    bool HasImage() const { return m_image != nullptr; }
    const IGeoRef* GetGeoRef() const { return m_geoRef.get(); }

    // The controls, for the window's own tests and helpers.
    CCalibrationCtrl* GetCalibrationCtrl() const { return m_ctrl; }
    QLineEdit* GetTitleEdit() const { return m_title; }
    QLineEdit* GetScaleEdit() const { return m_scale; }
    QComboBox* GetApproximationList() const { return m_approximation; }
    QComboBox* GetColourDepthList() const { return m_depth; }
    QComboBox* GetFormatList() const { return m_format; }
    QLabel* GetStatusText() const { return m_status; }
    QLabel* GetPointCountText() const { return m_counts; }
    QLabel* GetCursorPixelText() const { return m_cursorPixel; }
    QLabel* GetCursorPositionText() const { return m_cursorPosition; }
    QLabel* GetBitsText() const { return m_bits; }
    enum Button { OpenButton, CalculateButton, ClearButton, CleanUpButton, RefineButton, RotateButton, SaveButton,
                  CloseButton, ButtonCount };
    QPushButton* GetButton(Button button) const { return m_buttons[button]; }

    // What the controls do.
    void OnOpenImage();
    void OnCalculate();
    void OnClearPoints();
    void OnCleanUp();
    void OnRefine();
    void OnRotate();
    void OnClose();
    void UpdateStatus();

protected:
    bool OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetCaption(const wchar_t* text);
    // Shows no source, as the window starts: the image, its points and its
    // geo-reference go, and with them the picture's rows.
    void GiveUpImage();
    // The colour depths up to the image's bits; selected -1 for the last.
    void FillColourDepths(int imageBits, int selected);
    bool BuildGeoRef();
    void ApplyFormat(int index);
    void OnPointDoubleClicked(int index);
    void OnPointAdded(int index);
    void OnPointsChanged(int index);
    void OnPointMoved(int index);
    // The reference-point dialog for point index; true after OK.
    bool EditPoint(int index, const wchar_t* captionFormat);
    void SetModifiedIfShown();
    void ShowError(const std::wstring& text, const std::wstring& firstLine, const std::wstring& caption);
    std::wstring FormatPosition(double latitude, double longitude) const;

    AppSettings& m_settings;
    IMapUpdate* m_update;
    Profile& m_profile;
    CDlgRefine::Sources m_refineSources;
    CCalibrationCtrl* m_ctrl = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_approximationLabel = nullptr;
    QLabel* m_scaleLabel = nullptr;
    QLabel* m_depthLabel = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_scale = nullptr;
    QComboBox* m_approximation = nullptr;
    QComboBox* m_depth = nullptr;
    QComboBox* m_format = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_cursorPixel = nullptr;
    QLabel* m_cursorPosition = nullptr;
    QLabel* m_bits = nullptr;
    QPushButton* m_buttons[ButtonCount] = {};
    std::unique_ptr<IGeoRef> m_geoRef;
    std::unique_ptr<MapImportImage> m_image;
    std::wstring m_latTemplate;
    std::wstring m_lonTemplate;
    bool m_recalibration = false;
    bool m_modified = false;
    bool m_closeAllowed = false;  // the question was answered: the window goes
    bool m_filling = false;  // the window sets its own controls: no change of the user's
    DecodeCancel* m_opening = nullptr;  // the read of the picture being opened
};
