#pragma once

#include "app/doc/AppDoc.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

class Menu;

// Base of the views the main window lays out: a widget that takes the
// keyboard focus and may answer menu commands. A view that does not know a
// command returns false, so that the next receiver in the routing is asked.
class CFrameView : public QWidget {
    Q_OBJECT

public:
    explicit CFrameView(QWidget* parent = nullptr);
    ~CFrameView() override;

    // Runs a command; false when the view has no handler for it.
    virtual bool OnCmdMsg(unsigned id);
    // The menu state of a command; false when the view has no handler for it.
    virtual bool OnUpdateCmdUI(unsigned id, DocCommandState& state) const;
    // The text of a status pane (pane ids of the map status bar); false when
    // the view does not fill that pane.
    virtual bool GetPaneText(unsigned id, std::wstring* text) const;
    // The picture of a status pane that shows one instead of a text; a null
    // image shows none. False when the view does not fill that pane.
    virtual bool GetPaneImage(unsigned id, QImage* image) const;

    // Shows a context menu at the global position and runs the command
    // chosen. The main window sets it, so that the commands take its
    // routing; without it the view itself, then the document, answers them.
    std::function<void(const Menu& menu, QPoint global)> showContextMenu;

signals:
    // A pane text of the view changed and is to be shown now, not at the
    // next idle update.
    void paneTextChanged();

protected:
    // Shows the menu through showContextMenu, or routed to the view and the document.
    void PopUpContextMenu(const Menu& menu, QPoint global, CAppDoc& document);
};

// Shows the menu at the global position, each command enabled as update
// says, and runs the chosen command with run.
void ExecCommandMenu(QWidget* parent, const Menu& menu, QPoint global,
                     const std::function<bool(unsigned id, DocCommandState& state)>& update,
                     const std::function<void(unsigned id)>& run);

// The project tree (upper left) is CProjectView (ui/ProjectView.h).

// The points list (upper right) is CPtsView (ui/PtsView.h).

// The document's map view (lower row) is CRouteMapView (ui/RouteMapView.h).
