#pragma once

#include "app/settings/GarminMapConfig.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class IMapListController;
class QLabel;
class QListWidget;

// "Garmin Map Select": the drop-down under the toolbar's Garmin map button
// that lists the saved map configurations and "<Preferences...>". A mouse
// click on an item chooses it at once; the keys only move the selection,
// Enter chooses, Escape or a click elsewhere closes. Choosing hands the
// configuration (none for "<Preferences...>") to the controller. The window
// deletes itself when it closes and then calls onClosed.
class CDlgMapList : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* Caption = "Garmin Map Select";

    CDlgMapList(QWidget* parent, IMapListController& controller, std::function<void()> onClosed);
    ~CDlgMapList() override;

    // Fills the list, places the window with its top-left corner at (x, y)
    // inside the work area of that screen and shows it.
    bool ShowAt(int x, int y);

    QListWidget* GetList() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void Choose();

    QWidget* m_parent;
    IMapListController& m_controller;
    std::function<void()> m_onClosed;
    QListWidget* m_list = nullptr;
    QLabel* m_label = nullptr;
    std::vector<std::optional<GarminMapConfig>> m_configs; // per row; none for "<Preferences...>"
    bool m_keyboard = false;
    bool m_chosen = false;
};
