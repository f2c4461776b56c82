#pragma once

#include "app/doc/AppDoc.h"

#include <QWidget>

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
};

// The project tree (upper left) is CProjectView (ui/ProjectView.h).

// The points list (upper right) is CPtsView (ui/PtsView.h).

// The document's map view (lower row) is CRouteMapView (ui/RouteMapView.h).
