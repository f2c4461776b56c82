#pragma once

#include "dialogs/raster/CalibrationCtrl.h"

#include <QDialog>

#include <functional>
#include <vector>

class Profile;
class ProjectContent;
class QLineEdit;
class QRadioButton;

// Collects the positions of waypoints, routes and tracks from a GPX file or
// the clipboard; the map import lays them over its picture as blue points to
// be dragged into place. After OK the list holds the positions in order and
// the limit the number entered (0: no limit).
class CDlgRefine : public QDialog {
    Q_OBJECT
public:
    // Where the positions come from. Each fills a fresh project and answers
    // false when nothing was read; it reports its own failure to the user.
    struct Sources {
        std::function<bool(QWidget* parent, ProjectContent& content)> loadFile;
        std::function<bool(QWidget* parent, ProjectContent& content)> paste;
    };

    // Radio button ids, also the values stored as "RefineType".
    static constexpr int kFromFile = 1098;
    static constexpr int kFromClipboard = 1099;
    static constexpr int kFromGps = 1100;

    CDlgRefine(QWidget* parent, Profile& profile, Sources sources);
    ~CDlgRefine() override;

    std::vector<ReferencePoint> points;
    int limit = 0;

    // Appends the project's positions: waypoints without sequence number,
    // each route and each track (its segments joined) as one numbered line,
    // a gap of one number between lines so that they are not joined.
    void Collect(const ProjectContent& content);

    QRadioButton* FileButton() const { return file_; }
    QRadioButton* ClipboardButton() const { return clipboard_; }
    QRadioButton* GpsButton() const { return gps_; }
    QLineEdit* LimitEdit() const { return limitEdit_; }

    void accept() override;

private:
    Profile& profile_;
    Sources sources_;
    std::int64_t sequence_ = 0;
    QRadioButton* file_;
    QRadioButton* clipboard_;
    QRadioButton* gps_;
    QLineEdit* limitEdit_;
};
