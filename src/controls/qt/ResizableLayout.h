#pragma once

#include "controls/core/LayoutAnchors.h"
#include "platform/core/Geometry.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

// A list of anchored child controls of one window and the code that moves
// them when the window's client area changes size (anchor arithmetic in
// LayoutAnchors.h). Controls come first in the list, in the order they were
// anchored; callback entries follow, in the order they were added, and are
// placed after all controls have moved.
class CResizableLayout {
public:
    struct LayoutInfo {
        QPointer<QWidget> window;  // the anchored child; null for a callback entry
        std::uint32_t callbackId = 0; // 0 for a control
        AnchoredPlacement placement;
    };

    CResizableLayout() = default;
    CResizableLayout(const CResizableLayout&) = delete;
    CResizableLayout& operator=(const CResizableLayout&) = delete;
    virtual ~CResizableLayout();

    // Anchors a child (a descendant) of the layout window at its current
    // rectangle. AnchorNone as the bottom-right anchor keeps the child's size.
    void AnchorControl(QWidget* child, Anchor topLeft, Anchor bottomRight = AnchorNone);
    // Adds an entry that ArrangeCallbackItem fills in on every pass.
    void AddCallbackItem(std::uint32_t id);
    void RemoveAllAnchors();
    // Moves every entry to its place for the current client size.
    void RepositionControls();

    const std::vector<LayoutInfo>& GetLayoutList() const { return m_layout; }

protected:
    // The rectangle the anchors refer to, in client coordinates of the layout
    // window; the base gives the window's whole client area.
    virtual void GetLayoutClientRect(Rect& rect) const;
    // Fills in window and placement of a callback entry just before it is
    // placed; false skips the entry (the base always).
    virtual bool ArrangeCallbackItem(LayoutInfo& info);
    // The window being laid out.
    virtual QWidget* GetLayoutWindow() const = 0;

private:
    void MoveEntry(const LayoutInfo& info, int width, int height, const Rect& client);

    std::vector<LayoutInfo> m_layout;
    std::size_t m_firstCallback = 0;
};
