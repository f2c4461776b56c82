#pragma once

#include "prefs/sheet/PrefPage.h"
#include "raster/download/DownloadServerList.h"

#include <string>

class CUpDownListBox;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Calibration/Download": the web tile servers of the map download, edited
// in place, the fair-use limit, colour reduction and what follows a download,
// and the options of the calibration of imported pictures.
class CPrefCalibration : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 194;

    explicit CPrefCalibration(AppSettings& copy);
    ~CPrefCalibration() override;

    void OnOK() override;

    // Inserts a row for the server at the index (-1: at the end); the row
    // keeps its own copy of the server. The row's index.
    int InsertServerItem(const DownloadServer& server, int index);
    // The rows of the servers the setting text gives, in its order; none
    // when it cannot be read.
    void FillServerList(const std::wstring& text);
    void ClearServerList();
    // The rows' servers in display order as the setting's text: "default"
    // when they are the built-in list.
    std::wstring GetServerListText() const;

    // The server of a row.
    DownloadServer ServerAt(int row) const;

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void LoadFrom(const AppSettings& settings);
    void OnAdd();
    void OnEdit();
    void OnRemove();

    QSpinBox* m_tileLimit = nullptr;
    QCheckBox* m_reduceColors = nullptr;
    QCheckBox* m_gotoMap = nullptr;
    QCheckBox* m_calibrate = nullptr;
    CUpDownListBox* m_servers = nullptr;
    QCheckBox* m_quantization = nullptr;
    QCheckBox* m_noOverwrite = nullptr;
    QCheckBox* m_calibGotoMap = nullptr;
    QLineEdit* m_tmpDir = nullptr;
};
