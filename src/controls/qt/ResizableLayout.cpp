/*
 * Keeps each anchored child as a placement relative to the size the layout area had when it was
 * anchored, and works out its rectangle afresh from that placement on every pass. Since passes
 * never modify the placement, repeated resizing cannot accumulate rounding drift. AnchorControl
 * therefore has to run while window and child still have their designed sizes; RepositionControls
 * may then run at any size and as often as needed.
 */
#include "controls/qt/ResizableLayout.h"

#include "platform/qt/QtBridge.h"

namespace {

// The child's rectangle in client coordinates of the layout window.
Rect ChildRectIn(const QWidget* layoutWindow, const QWidget* child)
{
    QRect r = child->geometry();
    // geometry() is relative to the direct parent, so a nested child has to be mapped. mapTo
    // requires the layout window to be an ancestor of that parent.
    const QWidget* parent = child->parentWidget();
    if (parent != nullptr && parent != layoutWindow)
        r.moveTopLeft(parent->mapTo(layoutWindow, r.topLeft()));
    return FromQRect(r);
}

} // namespace

CResizableLayout::~CResizableLayout() = default;

void CResizableLayout::AnchorControl(QWidget* child, Anchor topLeft, Anchor bottomRight)
{
    QWidget* layoutWindow = GetLayoutWindow();
    if (child == nullptr || layoutWindow == nullptr)
        return;
    Rect client;
    GetLayoutClientRect(client);
    Rect rect = ChildRectIn(layoutWindow, child);
    // Placements are relative to the layout area: with an area starting at (10, 20), a child at
    // (15, 50) is stored from (5, 30). MoveEntry adds the origin back.
    rect.Offset(-client.left, -client.top);
    LayoutInfo info;
    info.window = child;
    info.placement = AnchorRect(rect, client.Width(), client.Height(), topLeft, bottomRight);
    // Inserting before the first callback entry keeps controls in front even when they are
    // anchored late: with two controls and one callback, the new control gets index 2 and the
    // callback moves to 3.
    m_layout.insert(m_layout.begin() + static_cast<std::ptrdiff_t>(m_firstCallback), info);
    ++m_firstCallback;
}

void CResizableLayout::AddCallbackItem(std::uint32_t id)
{
    LayoutInfo info;
    info.callbackId = id;
    m_layout.push_back(info);
}

void CResizableLayout::RemoveAllAnchors()
{
    m_layout.clear();
    m_firstCallback = 0;
}

void CResizableLayout::RepositionControls()
{
    QWidget* layoutWindow = GetLayoutWindow();
    if (layoutWindow == nullptr)
        return;
    Rect client;
    GetLayoutClientRect(client);
    const int width = client.Width();
    const int height = client.Height();
    // Controls come first, so a callback entry sees them at their new places.
    for (std::size_t i = 0; i < m_layout.size(); ++i) {
        if (i < m_firstCallback) {
            if (!m_layout[i].window.isNull()) // else the control is gone
                MoveEntry(m_layout[i], width, height, client);
            continue;
        }
        // The override fills in a copy, so its window and placement last for this pass only and
        // the stored entry keeps just its id.
        LayoutInfo copy = m_layout[i];
        if (ArrangeCallbackItem(copy) && !copy.window.isNull())
            MoveEntry(copy, width, height, client);
    }
}

void CResizableLayout::MoveEntry(const LayoutInfo& info, int width, int height, const Rect& client)
{
    QWidget* layoutWindow = GetLayoutWindow();
    QWidget* child = info.window.data();
    Rect target = PlaceAnchored(info.placement, width, height);
    target.Offset(client.left, client.top);
    if (target == ChildRectIn(layoutWindow, child))
        return;
    QRect geometry = ToQRect(target);
    const QWidget* parent = child->parentWidget();
    // The target is in layout window coordinates, but setGeometry expects those of the direct
    // parent.
    if (parent != nullptr && parent != layoutWindow)
        geometry.moveTopLeft(parent->mapFrom(layoutWindow, geometry.topLeft()));
    child->setGeometry(geometry);
}

void CResizableLayout::GetLayoutClientRect(Rect& rect) const
{
    const QWidget* window = GetLayoutWindow();
    rect = window != nullptr ? Rect{0, 0, window->width(), window->height()} : Rect{};
}

bool CResizableLayout::ArrangeCallbackItem(LayoutInfo&)
{
    return false;
}
