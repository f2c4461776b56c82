#pragma once

#include "mapview/draw/ProjMapServer.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;
class Sheetline;

// The built-in world map (its own ProjMapServer with the coastlines, on
// white) with the outlines of map sheets over it. The outlines belong to the
// parent, which hands them in and takes them out again; the control never
// deletes one.
//
// The user pans with the middle button or the arrow keys, zooms with the
// wheel (around the cursor) or plus and minus, and picks an outline with a
// left click: where outlines overlap, clicking again proposes the one after
// the selected outline. A pick is only proposed (SheetlinePicked); the
// parent selects it with SelectSheetline when it accepts it. A press that
// moves 4 pixels or more across or down before the release is a drag and
// picks nothing.
class CWorldMapCtrl : public QWidget {
    Q_OBJECT

public:
    // The code of a pick notification.
    static constexpr int PickCode = -108;
    static constexpr COLORREF BackgroundColour = 0xFFFFFF;
    static constexpr COLORREF OutlineColour = 0xC4C4FF;
    static constexpr COLORREF SelectedOutlineColour = 0xA0A0FF;
    // Pixels between a click and an outline that still hit it.
    static constexpr int PickTolerance = 5;
    // A press that moves this far across or down becomes a drag.
    static constexpr int DragDistance = 4;
    // Pixels one arrow key scrolls.
    static constexpr int KeyScrollStep = 50;

    explicit CWorldMapCtrl(QWidget* parent = nullptr);
    ~CWorldMapCtrl() override;
    CWorldMapCtrl(const CWorldMapCtrl&) = delete;
    CWorldMapCtrl& operator=(const CWorldMapCtrl&) = delete;

    // Repaints the whole control.
    virtual void Invalidate();
    ProjMapServer* GetMapServer() { return &m_server; }
    const ProjMapServer* GetMapServer() const { return &m_server; }

    // Appends the outline unless it is null or already listed.
    void AddSheetline(Sheetline* sheetline);
    // Removes the outline (and the selection when it was selected); false
    // when it was not listed.
    bool RemoveSheetline(Sheetline* sheetline);
    // Makes the outline (null: none) the selection, adding it when new.
    void SelectSheetline(Sheetline* sheetline);
    Sheetline* GetSelectedSheetline() const { return m_selected; }
    const std::vector<Sheetline*>& GetSheetlines() const { return m_sheetlines; }

    void ShowGraticule(bool shown);
    void ShowOutlines(bool shown);
    // ProjMapServer::SetProjection; repaints when it succeeded.
    bool SetProjection(const wchar_t* initText, double lonMin, double lonMax, double latMin, double latMax);
    void ZoomToOutlines();

    // The server's view as "latitude,longitude,scale,zoom factor,word",
    // numbers with a decimal point whatever the locale; empty when the server
    // gives none.
    QString GetViewState() const;
    // Restores a view of that form; false, the view kept, unless all five
    // fields are read or when the server refuses the view.
    bool SetViewState(const QString& text);

    // Moves the centre by pixels; repaints when the server moved it.
    bool ScrollBy(int dx, int dy);
    // Zooms by n steps of a tenth of a decade (negative n zooms in), from the
    // step nearest the current zoom factor. With a point the position under
    // it stays there. False when n is 0 or the zoom stays as it is.
    bool ZoomBySteps(int n, const QPoint* around);

signals:
    // A left click proposes another outline than the selected one (picked
    // null: a click where none lies).
    void SheetlinePicked(Sheetline* selected, Sheetline* picked);

protected:
    virtual void DrawBackground(QPainter* painter);
    virtual void Draw(QPainter* painter);
    virtual void DrawSheetline(QPainter* painter, const Sheetline* sheetline);
    // Moves the pen to the position's pixel, or draws a line to it; false,
    // nothing drawn, when the position cannot be converted.
    virtual bool GeoMoveTo(QPainter* painter, double latitude, double longitude);
    virtual bool GeoLineTo(QPainter* painter, double latitude, double longitude);
    virtual void NotifyParent(Sheetline* picked, int code);
    virtual void UpdateCursor();
    // A mouse action: mode 0 picks (left button), mode 1 pans (middle button).
    // Losing the focus or hiding the control cancels it.
    virtual void BeginTrack(const QPoint& point, int mode);
    virtual void TrackTo(const QPoint& point);
    virtual void EndTrack();
    virtual void CancelTrack();

    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int PickMode = 0;
    static constexpr int PanMode = 1;

    ProjMapServer m_server;
    std::vector<Sheetline*> m_sheetlines;
    Sheetline* m_selected = nullptr;
    bool m_tracking = false;
    QPoint m_mousePoint;
    int m_mode = PickMode;
    int m_previousMode = PickMode;
    std::vector<Sheetline*> m_hits;
    bool m_dragged = false; // the pick action became a drag
    // Where GeoMoveTo or GeoLineTo left the pen; none before the first.
    QPoint m_penPoint;
    bool m_hasPenPoint = false;
};
