#pragma once

#include "garmintools/router/RouteOffer.h"

#include <atomic>
#include <string>

// Whether a piece that Ctrl meant to follow the roads (a leg being drawn, the
// legs of a dragged or inserted track point) is straight because no road
// route was found, and the words the way-length pane adds for it. The way
// stencil and the leg router keep their note here, so that drawing and
// dragging say it alike:
// - a search that ends without a road route sets the note (a cancelled
//   search found nothing to tell and leaves it as it is);
// - a search that routes the piece clears it, and so does the owner when the
//   piece is meant straight (Ctrl let go) or its work starts anew;
// - taking the piece (the click of a drawing, the drop of a drag) leaves it
//   set: the pane still tells why the piece just taken is straight.
// A leg worker may set it while the window's thread reads it.
class NoRoadRouteNote {
public:
    static constexpr const wchar_t* Text = L"no road route found, the piece is straight";

    void NotRouted(RouteStatus status)
    {
        if (status != RouteStatus::Cancelled)
            m_set = true;
    }
    void Clear() { m_set = false; }
    bool IsSet() const { return m_set; }
    // Adds " - " and the text while the note is set.
    void AppendTo(std::wstring* text) const
    {
        if (m_set)
            *text += std::wstring(L" - ") + Text;
    }

private:
    std::atomic<bool> m_set{false};
};
