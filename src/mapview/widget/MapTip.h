#pragma once

#include <memory>

class CMapView;
class CPPToolTip;

// The map tip of a map view: while it is on, the cursor resting on the map
// shows what the current map server tells of the point (its tool tip, in
// the HTML drawer's dialect) in a balloon at the cursor. Every move hides
// it and asks anew once the cursor rests; input hides it. Off, or where the
// server has nothing to tell, nothing shows.
class CMapTip {
public:
    explicit CMapTip(CMapView& view);
    ~CMapTip();
    CMapTip(const CMapTip&) = delete;
    CMapTip& operator=(const CMapTip&) = delete;

    void Show(bool show) { m_shown = show; }
    bool IsShown() const { return m_shown; }
    CPPToolTip& GetToolTip() { return *m_tip; }

private:
    CMapView& m_view;
    std::unique_ptr<CPPToolTip> m_tip;
    bool m_shown = false;
};
