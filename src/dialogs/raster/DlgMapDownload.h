#pragma once

#include "controls/qt/ResizableDialog.h"
#include "raster/download/DownloadServerList.h"
#include "raster/download/MapTileInfo.h"
#include "raster/download/MapTileQuery.h"

#include <cstdint>
#include <memory>
#include <string>

class CDlgPumpProgress;
class CTileCtrl;
class IMapUpdate;
class Profile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppSettings;

// "Raster Map Download": fetches the tiles of a web map around a centre at a
// zoom level from one of the configured tile servers, shows the mosaic, and
// saves it as a calibrated raster map or as picture files.
class CDlgMapDownload : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr unsigned DialogId = 187;
    // The result that asks the map view to let the user drag the region.
    static constexpr int ResultPickRegion = 1141;

    // Without a query the fields start empty. The map update (may be null)
    // is told about each map written.
    CDlgMapDownload(QWidget* parent, const AppSettings& settings, Profile& profile, const MapTileQuery* query,
                    IMapUpdate* update);
    ~CDlgMapDownload() override;

    // The map saved last; empty when none was saved since the last query.
    const std::wstring& GetSavedMapPath() const { return savedMapPath_; }
    const MapTileInfoWebMercator* GetTileInfo() const { return tileInfo_.get(); }

    // Reads centre, size and zoom from the fields; with messages the first
    // bad field is named and focused. False when a field cannot be read.
    bool ReadQuery(MapTileQuery& query, bool messages);
    void ShowQuery(const MapTileQuery& query);
    // The buttons.
    bool Query();
    // Saves the mosaic as a raster map; when the map was to be shown and no
    // map view could show it, says where maps are shown from.
    bool SaveMap();
    // Saves the mosaic as pictures in the format of the file name's
    // extension; a name without one gets that of the format the prompt's
    // filter shows (PNG's for all files). A failure names its cause.
    bool SaveImage();
    void ZoomOut();
    void ZoomIn();

    // The largest picture part, in pixels, Save Image tries to hold at once
    // (0: whatever can be allocated).
    std::int64_t maxPicturePixels = 0;

    QComboBox* ServerCombo() const { return server_; }
    QLabel* UrlText() const { return url_; }
    QLineEdit* CentreEdit() const { return centre_; }
    QLineEdit* WidthEdit() const { return width_; }
    QLineEdit* HeightEdit() const { return height_; }
    QComboBox* ScaleCombo() const { return scale_; }
    QLineEdit* TitleEdit() const { return title_; }
    QLabel* SizeText() const { return size_; }
    CTileCtrl* Preview() const { return preview_; }
    QPushButton* MouseButton() const { return mouse_; }

    void done(int result) override;

protected:
    bool OnInitDialog() override;
    // Asks for the file to write (empty: cancelled).
    virtual std::wstring PromptFile(unsigned titleId, const std::wstring& proposed, const wchar_t* defaultExt,
                                    const wchar_t* filter, int* filterIndex, const wchar_t* folderKey);
    // One step of long work: processes the pending events; true when the user cancelled.
    virtual bool Pump(CDlgPumpProgress& progress);

private:
    struct Progress;
    static bool ProgressCallback(unsigned done, unsigned total, void* context);
    // Why a saved map is not shown: its name and folder, and the raster base
    // folder the maps are shown from (empty: none chosen).
    static std::wstring NotShownText(const std::wstring& path, const std::wstring& baseFolder);

    void CreateControls();
    void UpdateUrl();
    void UpdateSizeText();
    bool Fail(QWidget* field, const std::wstring& detail);
    QString SelectedUrl() const;
    void SaveSettings();

    const AppSettings& settings_;
    Profile& profile_;
    IMapUpdate* update_;
    MapTileQuery initial_;
    bool hasInitial_ = false;
    std::wstring latTemplate_ = L"%.8c";
    std::wstring lonTemplate_ = L"%.8c";
    std::wstring savedMapPath_;
    std::unique_ptr<MapTileInfoWebMercator> tileInfo_;
    DownloadServerList servers_;
    bool settingsSaved_ = false;

    QComboBox* server_ = nullptr;
    QLabel* url_ = nullptr;
    QLineEdit* centre_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QPushButton* mouse_ = nullptr;
    QComboBox* scale_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QLineEdit* title_ = nullptr;
    CTileCtrl* preview_ = nullptr;
    QLabel* size_ = nullptr;
};
