/*
 * Shows a tool tip for the part of an owner widget under the mouse. Relayed moves reach MouseMove,
 * which finds the tool there and has ScheduleShow arm the show timer; OnShowTimer then leads
 * through ShowAt to LayOut, which fixes the size, shape and background that Paint draws. Timers
 * drive the state from Hidden through Showing, Shown and Hiding back to Hidden, and a tool found
 * during a fade-out waits as pending. CreateTipWindow must come first, as events are ignored
 * without a window.
 */
#include "controls/qt/PPToolTip.h"

#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

// The tip's own window: it paints what the tip lays out, and hands its mouse
// to the tip like the owner's.
class CPPTipWindow : public QWidget {
public:
    CPPTipWindow(CPPToolTip& tip, QWidget* owner, bool translucent)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
        , m_tip(tip)
    {
        setObjectName(QStringLiteral("CPPToolTip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }

    // Runs from 0, opaque, to 100, invisible; ShowAt and Repaint set it before asking for an
    // update.
    int transparency = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode overwrites the old pixels. With SourceOver a transparent fill changes
        // nothing, and successive fade frames would pile up.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_tip.Paint(painter, transparency);
    }
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            // The pointing hand over links, the arrow elsewhere.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool link = m_tip.m_drawer.SetLinkCursor(mouse->position().toPoint());
            setCursor(link ? m_tip.m_drawer.LinkCursor() : QCursor(Qt::ArrowCursor));
            m_tip.RelayEvent(event);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            m_tip.RelayEvent(event);
            return true;
        default: return QWidget::event(event);
        }
    }

private:
    CPPToolTip& m_tip;
};

namespace {

// The side of the tip that carries the pointer, in bits 4 and 5 of a placement; the low four bits
// give the position along it. So 0x12 is the bottom side with the pointer's base centred on the
// anchor.
enum : std::uint32_t {
    kSideTop = 0x00,
    kSideBottom = 0x10,
    kSideLeft = 0x20,
    kSideRight = 0x30,
};

constexpr std::array<int, 7> kBalloonSizes{16, 16, 12, 12, 12, 16, 16};
constexpr std::array<int, 7> kRectangleSizes{0, 0, 3, 1, 0, 0, 0};

QPoint GlobalPos(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: return static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
    default: return {};
    }
}

// Only a compositing window system shows a translucent window over what
// lies beneath; X11 without a compositing manager would show black. On X11
// the manager owns the selection _NET_WM_CM_S<screen>.
bool WindowSystemComposites()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    static const char name[] = "_NET_WM_CM_S0";
    // The 1 asks for an existing atom only: if nobody has made the name, the reply holds XCB_NONE.
    // Replies are allocated by xcb, hence the calls of free.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (atom == nullptr)
        return false;
    bool owned = false;
    if (atom->atom != XCB_NONE) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner != nullptr && owner->owner != XCB_NONE;
        std::free(owner);
    }
    std::free(atom);
    return owned;
}

} // namespace

CPPToolTip::CPPToolTip(QObject* parent)
    : QObject(parent)
{
    const COLORREF info = FromQColor(QApplication::palette().color(QPalette::ToolTipBase));
    m_defaultColours = {info, info, info};
    m_borderColour = FromQColor(QApplication::palette().color(QPalette::ToolTipText));
    m_sizes = kBalloonSizes;
    m_showTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &CPPToolTip::OnShowTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, &CPPToolTip::OnHideTimer);
    connect(&m_fadeInTimer, &QTimer::timeout, this, &CPPToolTip::OnFadeInTimer);
    connect(&m_fadeOutTimer, &QTimer::timeout, this, &CPPToolTip::OnFadeOutTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &CPPToolTip::OnPollTimer);
    m_drawer.SetHoverNotify([this](int link) { OnHover(link); });
}

CPPToolTip::~CPPToolTip()
{
    DestroyWindow();
}

// Fails without an owner or when a window exists already. SetShape loads a full set of sizes, so
// SetShapeSize calls made before this one are lost.
bool CPPToolTip::CreateTipWindow(QWidget* parent, bool balloon)
{
    if (parent == nullptr || m_window)
        return false;
    m_parent = parent;
    if (m_composited < 0)
        m_composited = WindowSystemComposites() ? 1 : 0;
    m_window = new CPPTipWindow(*this, parent, m_composited == 1);
    SetShape(balloon);
    parent->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            HideTip();
    });
    // Comes after the window is made, because SetDelay starts the poll timer only when there is
    // one.
    SetDelay(Polling, 100);
    return true;
}

QWidget* CPPToolTip::TipWindow() const
{
    return m_window;
}

// HideTip stops the show, hide and fade timers but not the poll timer, which needs its own stop
// before the window goes.
void CPPToolTip::DestroyWindow()
{
    HideTip();
    m_pollTimer.stop();
    if (m_parent)
        m_parent->removeEventFilter(this);
    delete m_window.data();
}

// A tool is identified by its widget and rectangle: the same pair replaces the old entry, another
// rectangle adds an area. Where rectangles overlap, the one added first wins, as FindToolWindow
// takes the first hit.
void CPPToolTip::AddTool(QWidget* window, const ToolInfo& tool)
{
    std::vector<ToolInfo>& tools = m_tools[window];
    for (ToolInfo& existing : tools) {
        if (existing.rectangle == tool.rectangle) {
            existing = tool;
            return;
        }
    }
    tools.push_back(tool);
}

bool CPPToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent)
        RelayEvent(event);
    return false;
}

void CPPToolTip::RelayEvent(QEvent* event)
{
    if (!m_window)
        return;
    switch (event->type()) {
    case QEvent::MouseMove: MouseMove(GlobalPos(event)); break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            LeftButtonDown(GlobalPos(event));
        else
            HideTip();
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick: HideTip(); break;
    case QEvent::Leave:
        // The cursor left the owner: unless it went onto the tip itself,
        // it rests on no tool now.
        if (!CursorOverTip(CursorPos())) {
            m_currentWindow = nullptr;
            m_currentTool.rectangle = Rect{};
            m_showTimer.stop();
            StartHiding();
        }
        break;
    default: break;
    }
}

// The click is passed on before hiding, since CursorOverTip answers false once the window is
// hidden. ClickAt gets window coordinates.
void CPPToolTip::LeftButtonDown(QPoint screen)
{
    if (CursorOverTip(screen))
        m_drawer.ClickAt(screen - m_windowRect.topLeft());
    HideTip();
}

bool CPPToolTip::HasPointer() const
{
    return m_sizes[PointerWidth] != 0 && m_sizes[PointerLength] != 0;
}

bool CPPToolTip::IsTipShown() const
{
    return m_window && m_window->isVisible();
}

// Tests the shape, not the window's rectangle, so the shadow and the gaps beside the pointer don't
// count.
bool CPPToolTip::CursorOverTip(QPoint screen) const
{
    return IsTipShown() && m_shape.contains(screen - m_windowRect.topLeft());
}

QPoint CPPToolTip::CursorPos() const
{
    return m_cursorSource ? m_cursorSource() : QCursor::pos();
}

// Covers the whole virtual desktop, for placing the tip, while LargestWindow limits its size to a
// single screen.
QRect CPPToolTip::Desktop() const
{
    if (!m_desktop.isEmpty())
        return m_desktop;
    QScreen* screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

void CPPToolTip::MouseMove(QPoint screen)
{
    // A move can be reported without a change of place; handling it would hide or reschedule the
    // tip of a resting mouse. Before the first move m_lastCursor means nothing.
    if (m_cursorKnown && screen == m_lastCursor)
        return;
    m_lastCursor = screen;
    m_cursorKnown = true;
    if (!m_parent)
        return;
    const QPoint p = m_parent->mapFromGlobal(screen);

    if (m_debugMode) {
        ToolInfo tool;
        tool.text = WindowInformation(p);
        m_currentWindow = nullptr;
        ScheduleShow(m_window, tool, true);
        return;
    }
    // The tip shields the tools beneath it. One that follows the cursor is exempt, as it lies at
    // the cursor and could block its own moves.
    if (CursorOverTip(screen) && (m_currentTool.behaviour & FollowCursor) == 0) {
        if ((m_currentTool.behaviour & StayOverTip) != 0)
            RestartAutoHide();
        else
            StartHiding();
        return;
    }
    ToolInfo tool;
    QWidget* window = FindToolWindow(p, &tool, true);
    if (window == nullptr) {
        m_currentWindow = nullptr;
        m_currentTool.rectangle = Rect{};
        m_showTimer.stop();
        StartHiding();
        return;
    }
    // ShowAt sets m_currentWindow, so moves during a first delay fall through to ScheduleShow and
    // start the delay anew. It stays set after the tip has hidden, which keeps a tool without
    // ShowAgain quiet until the cursor has been elsewhere.
    if (window == m_currentWindow && tool.rectangle == m_currentTool.rectangle) {
        if ((m_currentTool.behaviour & FollowCursor) != 0) {
            RestartAutoHide();
            if (IsTipShown()) {
                // The pointer's tip stays at the cursor.
                const QPoint anchor = m_windowRect.topLeft() - m_lastShowCursor;
                // The offset from cursor to window is kept: a window at (90, 60) for cursor (100,
                // 100) moves to (95, 62) for cursor (105, 102).
                m_windowRect.moveTopLeft(screen + anchor);
                m_lastShowCursor = screen;
                m_window->move(m_windowRect.topLeft());
            }
            return;
        }
        if ((m_currentTool.behaviour & StayInTool) != 0) {
            RestartAutoHide();
            return;
        }
        if ((m_currentTool.behaviour & ShowAgain) == 0) {
            StartHiding();
            return;
        }
    }
    ScheduleShow(window, tool, true);
}

// With enabledOnly the result is a widget whose tool was found, or null. Without it the widget
// under the point comes back even when no tool matches, with *tool untouched, for
// WindowInformation to describe.
QWidget* CPPToolTip::FindToolWindow(QPoint clientPoint, ToolInfo* tool, bool enabledOnly) const
{
    if (!m_parent || !m_parent->rect().contains(clientPoint))
        return nullptr;
    QWidget* t = m_parent->childAt(clientPoint);
    if (t == nullptr)
        t = m_parent;
    // The edit field of an editable combo box counts as the combo box.
    if (auto* combo = qobject_cast<QComboBox*>(t->parentWidget()); combo != nullptr && combo->isEditable())
        t = combo;
    if (enabledOnly && !t->isEnabled())
        return nullptr;
    const auto found = m_tools.find(t);
    if (found == m_tools.end() || found->second.empty())
        return enabledOnly ? nullptr : t;
    const std::vector<ToolInfo>& tools = found->second;
    if (tools.size() == 1 && tools.front().rectangle.IsEmpty()) {
        *tool = tools.front();
        return t;
    }
    const QPoint local = t == m_parent ? clientPoint : t->mapFrom(m_parent.data(), clientPoint);
    for (const ToolInfo& candidate : tools) {
        if (candidate.rectangle.Contains(Point{local.x(), local.y()})) {
            *tool = candidate;
            return t;
        }
    }
    return enabledOnly ? nullptr : t;
}

void CPPToolTip::ScheduleShow(QWidget* window, const ToolInfo& tool, bool withDelay)
{
    // Cleared first, because StartHiding can finish the fade-out within the call, and
    // OnFadeOutTimer would act on an older request.
    m_pending = false;
    if (m_state == Showing || m_state == Shown)
        StartHiding();
    m_nextWindow = window;
    m_nextTool = tool;
    // Here a fade-out is still running, and OnFadeOutTimer picks up the stored request at its end.
    // Without a fade-out step, StartHiding has already reached Hidden.
    if (m_state != Hidden) {
        m_pending = true;
        m_pendingWithDelay = withDelay && m_initialDelay != 0;
        return;
    }
    if (withDelay && m_initialDelay != 0)
        m_showTimer.start(static_cast<int>(m_initialDelay));
    else
        OnShowTimer();
}

void CPPToolTip::StartHiding()
{
    if (m_state == Showing) {
        m_fadeInTimer.stop();
        OnHideTimer();
    } else if (m_state == Shown) {
        OnHideTimer();
    }
}

void CPPToolTip::RestartAutoHide()
{
    if (m_autoHide != 0 && (m_currentTool.behaviour & NoAutoHide) == 0)
        m_hideTimer.start(static_cast<int>(m_autoHide));
}

// Hides at once, without a fade. Stopping the show timer also cancels a tip that is still waiting
// for its delay.
void CPPToolTip::HideTip()
{
    m_state = Hidden;
    m_showTimer.stop();
    m_hideTimer.stop();
    m_fadeInTimer.stop();
    m_fadeOutTimer.stop();
    if (IsTipShown()) {
        if ((m_currentTool.behaviour & ShowAgain) != 0)
            ForgetCurrent();
        m_window->hide();
    }
}

// Makes the tool count as new, so that with ShowAgain the next move inside it schedules the tip
// again.
void CPPToolTip::ForgetCurrent()
{
    m_currentWindow = nullptr;
    m_currentTool.rectangle = Rect{};
}

void CPPToolTip::OnShowTimer()
{
    m_showTimer.stop();
    // The cursor has moved without a relayed move, so the stored tool may no longer lie under it.
    if (CursorPos() != m_lastCursor) {
        StartHiding();
        return;
    }
    if (m_state != Hidden)
        return;
    m_state = Showing;
    ShowAt(m_lastCursor);
    if (m_fadeInStep != 0) {
        m_fadeInTimer.start(static_cast<int>(m_fadeInStep));
    } else {
        // Without a fade-in no tick would set Shown. ShowAt has written the defaults into
        // m_nextTool, so its behaviour is the effective one.
        m_state = Shown;
        if (m_autoHide != 0 && (m_nextTool.behaviour & NoAutoHide) == 0)
            m_hideTimer.start(static_cast<int>(m_autoHide));
    }
}

void CPPToolTip::OnHideTimer()
{
    m_showTimer.stop();
    m_fadeInTimer.stop();
    m_hideTimer.stop();
    if (m_state == Hiding)
        return;
    m_state = Hiding;
    if (m_fadeOutStep != 0) {
        m_fadeOutTimer.start(static_cast<int>(m_fadeOutStep));
    } else {
        // Full transparency sends OnFadeOutTimer straight to its end, so the tip is hidden before
        // this call returns.
        m_transparencyStep = 100;
        OnFadeOutTimer();
    }
}

// Counts down by 20 and stops at the tool's own transparency. For 30 the steps are 80, 60 and 40;
// the next would be 20, so 30 is taken and the state becomes Shown.
void CPPToolTip::OnFadeInTimer()
{
    m_transparencyStep = m_transparencyStep <= 20 ? 0 : m_transparencyStep - 20;
    if (m_transparencyStep > m_shownTool.transparency) {
        Repaint(m_transparencyStep);
        return;
    }
    m_transparencyStep = m_shownTool.transparency;
    m_fadeInTimer.stop();
    m_state = Shown;
    RestartAutoHide();
    Repaint(m_transparencyStep);
}

// Goes on from the current value: a fade-in cut short at 60 continues with 80 and hides at the
// next tick. From 0 the ticks give 20, 40, 60, 80 and then the end.
void CPPToolTip::OnFadeOutTimer()
{
    if (m_transparencyStep < 80) {
        m_transparencyStep += 20;
        Repaint(m_transparencyStep);
        return;
    }
    m_transparencyStep = 100;
    m_fadeOutTimer.stop();
    if ((m_currentTool.behaviour & ShowAgain) != 0)
        ForgetCurrent();
    if (m_window)
        m_window->hide();
    m_state = Hidden;
    if (m_pending) {
        m_pending = false;
        if (m_pendingWithDelay)
            m_showTimer.start(static_cast<int>(m_initialDelay));
        else
            OnShowTimer();
    }
}

// The tests run from left to right, so animations advance only in the Shown state; fades do their
// own repainting.
void CPPToolTip::OnPollTimer()
{
    if (IsTipShown() && m_state == Shown && m_drawer.StepAnimations())
        Repaint(m_transparencyStep);
}

void CPPToolTip::OnHover(int)
{
    if (m_repaintOnHover && IsTipShown())
        Repaint(0);
}

// The mask tells which fields a tool sets for itself. It stays unchanged, so a second call
// overwrites the others again.
void CPPToolTip::FillDefaults(ToolInfo& tool) const
{
    if ((tool.mask & ToolInfo::MaskEffect) == 0) {
        tool.effect = m_defaultEffect;
        tool.granularity = m_defaultGranularity;
    }
    if ((tool.mask & ToolInfo::MaskColours) == 0)
        tool.colours = m_defaultColours;
    if ((tool.mask & ToolInfo::MaskDirection) == 0)
        tool.direction = m_defaultDirection;
    if ((tool.mask & ToolInfo::MaskBehaviour) == 0)
        tool.behaviour = m_defaultBehaviour;
    if ((tool.mask & ToolInfo::MaskTransparency) == 0)
        tool.transparency = m_defaultTransparency;
}

QSize CPPToolTip::LargestWindow(QPoint cursor) const
{
    if (!m_desktop.isEmpty())
        return m_desktop.size();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (screen == nullptr)
        screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().size() : QSize(1024, 768);
}

void CPPToolTip::ShowAt(QPoint cursor)
{
    ToolInfo tool = m_nextTool;
    FillDefaults(tool);
    // The handler may still change the tool, for instance its text. If it changes colours, effect,
    // direction or transparency it has to set the mask bit too, since LayOut fills in the defaults
    // again.
    if (m_window && m_notify) {
        if (m_needText)
            m_needText(m_nextWindow, cursor, tool);
        emit NeedText(m_nextWindow, cursor, &tool);
    }
    m_nextTool = tool;
    // An empty text shows nothing; the timers run as for a shown tip.
    if (!LayOut(tool, cursor) || !m_window)
        return;
    m_currentWindow = m_nextWindow;
    m_currentTool = tool;
    m_lastShowCursor = cursor;
    m_transparencyStep = m_fadeInStep != 0 ? 100 : std::min<int>(tool.transparency, 100);
    auto* window = static_cast<CPPTipWindow*>(m_window.data());
    window->transparency = m_transparencyStep;
    // Without a compositor the shape is the window's mask (a window system
    // without windows on a screen has none to set).
    if (m_composited != 1 && QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->setMask(m_shape);
    window->setGeometry(m_windowRect);
    window->show();
    window->update();
}

// Works from the text outwards: measure, limit, add margins, place, then build shape, window
// rectangle, background and border. MakeShape reads the m_placement set here, and the background
// needs the window's size, so the order matters.
bool CPPToolTip::LayOut(const ToolInfo& given, QPoint cursor)
{
    if (given.text.empty())
        return false;
    ToolInfo tool = given;
    FillDefaults(tool);
    QSize size;
    {
        // Measuring needs a painter before the tip's picture has a size, so a one-pixel image
        // lends one.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        size = m_drawer.PrepareAndMeasure(painter, tool.text);
    }
    const int mx = m_sizes[MarginX];
    const int my = m_sizes[MarginY];
    const int length = m_sizes[PointerLength];
    // No tip is larger than its screen (a long text or many labels at one
    // spot): the text beyond is cut off.
    const QSize largest = LargestWindow(cursor);
    // The pointer's length is taken off both directions, as its side isn't known yet. On a screen
    // 1000 wide, with margins of 12, a pointer of 16 and a shadow of 4, the text may be 1000 - 24
    // - 16 - 4 = 956 wide.
    const QSize room(std::max(largest.width() - 2 * mx - length - std::max(m_shadowDx, 0), 1),
                     std::max(largest.height() - 2 * my - length - std::max(m_shadowDy, 0), 1));
    m_clipText = size.width() > room.width() || size.height() > room.height();
    size = size.boundedTo(room);
    m_body = QRect(0, 0, size.width() + 2 * mx, size.height() + 2 * my);
    m_content = QRect(mx, my, size.width(), size.height());

    // QRect's right() and bottom() name the last pixel, while this Rect ends one past it: a
    // desktop from 0 to 1023 ends at 1024.
    const TipPlacement place = PlaceTip(static_cast<int>(tool.direction), Point{cursor.x(), cursor.y()},
                                        Size{m_body.width(), m_body.height()}, length, m_sizes[PointerDistance],
                                        Rect{Desktop().left(), Desktop().top(), Desktop().right() + 1,
                                             Desktop().bottom() + 1});
    m_placement = static_cast<std::uint32_t>(place.direction);
    const std::uint32_t side = m_placement & 0x30;
    // A pointer on the top or left comes before the body and pushes it along; on the bottom or
    // right the body stays at 0.
    if (side == kSideTop)
        m_body.translate(0, length);
    else if (side == kSideLeft)
        m_body.translate(length, 0);
    if (side == kSideTop)
        m_content.translate(0, length);
    else if (side == kSideLeft)
        m_content.translate(length, 0);

    const QSize tipSize(place.window.cx, place.window.cy);
    m_shape = MakeShape(tipSize, place.anchor);
    // The window holds the pointer's last pixel and the shadow.
    QSize windowSize = tipSize;
    if (m_shadowDx != 0 || m_shadowDy != 0)
        windowSize += QSize(std::max(m_shadowDx, 0), std::max(m_shadowDy, 0));
    if (HasPointer())
        windowSize = windowSize.expandedTo(QSize(place.anchor.x + 1, place.anchor.y + 1));
    windowSize = windowSize.boundedTo(largest.expandedTo(QSize(1, 1)));
    // Puts the anchor on the cursor: cursor (100, 100) and anchor (10, 40) give a window at (90,
    // 60).
    m_windowRect = QRect(cursor - QPoint(place.anchor.x, place.anchor.y), windowSize);

    // The effect over the body, and its outermost row or column repeated
    // over the pointer's side up to the window's edge.
    if (m_background.size() != windowSize)
        m_background = QImage(windowSize, QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::transparent);
    {
        QPainter painter(&m_background);
        CPPDrawManager& draw = m_drawer.GetDrawManager();
        draw.FillEffect(painter, tool.effect, m_body, tool.colours[0], tool.colours[1], tool.colours[2],
                        tool.granularity, 5);
        const QRect b = m_body;
        if (b.width() > 0 && b.height() > 0) {
            switch (side) {
            case kSideTop:
                draw.TileBitmap(painter, b.left(), 0, b.width(), b.top(),
                                m_background.copy(b.left(), b.top(), b.width(), 1), 0, 0, b.width(), 1);
                break;
            case kSideBottom:
                // For a body in rows 0 to 43 of a window 60 high, bottom() is 43, so the tiles
                // start at row 44 and fill 60 - 43 - 1 = 16 rows.
                draw.TileBitmap(painter, b.left(), b.bottom() + 1, b.width(), windowSize.height() - b.bottom() - 1,
                                m_background.copy(b.left(), b.bottom(), b.width(), 1), 0, 0, b.width(), 1);
                break;
            case kSideLeft:
                draw.TileBitmap(painter, 0, b.top(), b.left(), b.height(),
                                m_background.copy(b.left(), b.top(), 1, b.height()), 0, 0, 1, b.height());
                break;
            default:
                draw.TileBitmap(painter, b.right() + 1, b.top(), windowSize.width() - b.right() - 1, b.height(),
                                m_background.copy(b.right(), b.top(), 1, b.height()), 0, 0, 1, b.height());
                break;
            }
        }
    }
    // The border: the shape less the shape shrunk by the border's size.
    m_frame = QRegion();
    if (m_hasBorder && m_borderWidth > 0 && m_borderHeight > 0) {
        QRegion inner = m_shape;
        // A pixel stays inside when those a border's width to its left and right, and a border's
        // height above and below, are in the shape too. In a row from 0 to 9, width 2 keeps 2 to 7
        // and leaves 0, 1, 8 and 9.
        inner &= m_shape.translated(m_borderWidth, 0);
        inner &= m_shape.translated(-m_borderWidth, 0);
        inner &= m_shape.translated(0, m_borderHeight);
        inner &= m_shape.translated(0, -m_borderHeight);
        m_frame = m_shape.subtracted(inner);
    }
    m_shownTool = tool;
    // Paint clamps the transparency to 0 to 100, so -1 matches none and forces a new shadow.
    m_shadowFor = -1;
    return true;
}

QRegion CPPToolTip::MakeShape(const QSize& size, const Point& anchor) const
{
    const int length = m_sizes[PointerLength];
    const int distance = m_sizes[PointerDistance];
    const int base = m_sizes[PointerWidth];
    const std::uint32_t side = m_placement & 0x30;
    const std::uint32_t position = m_placement & 0x0F;
    int left = 0;
    int top = 0;
    int right = size.width();
    int bottom = size.height();
    switch (side) {
    case kSideTop: top = length; break;
    case kSideBottom: bottom -= length; break;
    case kSideLeft: left = length; break;
    default: right -= length; break;
    }
    QRegion shape;
    const QRect body(left, top, right - left, bottom - top);
    if (m_sizes[CornerWidth] > 0 && m_sizes[CornerHeight] > 0) {
        QPainterPath path;
        // The corner sizes are the ellipse's full width and height, so a size of 12 gives a radius
        // of 6.
        path.addRoundedRect(QRectF(body), m_sizes[CornerWidth] / 2.0, m_sizes[CornerHeight] / 2.0);
        shape = QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
    } else {
        shape = QRegion(body);
    }
    if (!HasPointer())
        return shape;
    QPolygon triangle;
    if (side == kSideTop || side == kSideBottom) {
        const int y = side == kSideTop ? top : bottom;
        // The base starts at the distance from the left end, for position 1 from the right end,
        // and for 2 it is centred on the anchor. With left 0, right 200, distance 16 and base 12
        // it spans 16 to 28, or 184 back to 172.
        int from = left + distance;
        int to = from + base;
        if (position == 1) {
            from = right - distance;
            to = from - base;
        } else if (position == 2) {
            from = anchor.x - base / 2;
            // Taking base - base / 2 keeps an odd base whole: 13 gives 6 to the left and 7 to the
            // right.
            to = anchor.x + base - base / 2;
        }
        triangle << QPoint(from, y) << QPoint(to, y) << QPoint(anchor.x, anchor.y);
    } else {
        const int x = side == kSideLeft ? left : right;
        int from = top + distance;
        int to = from + base;
        if (position == 1) {
            from = bottom - distance;
            to = from - base;
        } else if (position == 2) {
            from = anchor.y - base / 2;
            to = anchor.y + base - base / 2;
        }
        triangle << QPoint(x, from) << QPoint(x, to) << QPoint(anchor.x, anchor.y);
    }
    shape += QRegion(triangle, Qt::WindingFill);
    // The pointer ends in the cursor's pixel.
    shape += QRegion(anchor.x, anchor.y, 1, 1);
    return shape;
}

// The update is only queued, so the signal goes out before the new frame is drawn.
void CPPToolTip::Repaint(int transparency)
{
    if (!m_window)
        return;
    static_cast<CPPTipWindow*>(m_window.data())->transparency = transparency;
    m_window->update();
    emit Repainted(transparency);
}

QImage CPPToolTip::RenderTo(int transparency)
{
    QImage image(m_windowRect.size(), QImage::Format_ARGB32_Premultiplied);
    RenderTo(image, transparency);
    return image;
}

void CPPToolTip::RenderTo(QImage& image, int transparency)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Paint is told for this one call that the window system composites, so the picture has its
    // shadow and transparency on every platform.
    const int keep = m_composited;
    m_composited = 1;
    Paint(painter, transparency);
    m_composited = keep;
}

void CPPToolTip::Paint(QPainter& painter, int transparency)
{
    ++m_paints;
    if (m_background.isNull())
        return;
    const int t = std::clamp(transparency, 0, 100);
    const bool translucent = m_composited == 1;
    // The tip's picture: the effect, the text and the border.
    m_picture = m_background;
    {
        // The parts are joined here and drawn once below, so the fade applies to the finished tip
        // and not to text and background separately.
        QPainter into(&m_picture);
        if (m_clipText) {
            into.save();
            into.setClipRect(m_content);
        }
        m_drawer.Draw(into, m_content);
        if (m_clipText)
            into.restore();
        if (!m_frame.isEmpty()) {
            into.setClipRegion(m_frame);
            into.fillRect(m_frame.boundingRect(), ToQColor(m_borderColour));
        }
    }
    if (translucent && (m_shadowDx != 0 || m_shadowDy != 0)) {
        // The fade is part of the shadow's alpha, so a shadow can be reused only at the same
        // transparency.
        if (m_shadowFor != t)
            MakeShadow(t);
        painter.drawImage(QPoint(m_shadowDx, m_shadowDy), m_shadow);
    }
    painter.save();
    painter.setClipRegion(m_shape);
    // A transparency of 20 gives an opacity of 0.8.
    if (translucent)
        painter.setOpacity((100 - t) / 100.0);
    painter.drawImage(QPoint(0, 0), m_picture);
    painter.restore();
}

void CPPToolTip::MakeShadow(int t)
{
    // The shape in the grey of the darkness, faded with the tip (what it
    // takes off a white page is the shadow's opacity), softened by a box
    // blur of running sums: along the rows, then down the columns with one
    // running sum per column, row by row.
    const int e = CPPHtmlMarkup::MulDiv(255, 100 - m_shadowDarkness, 100);
    // With a darkness of 20, e is 204 and the strength at transparency 0 is 51. At 50, g is 204 +
    // 51 * 50 / 100 = 229, and the strength falls to 26.
    const int g = e + (255 - e) * t / 100;
    const auto strength = static_cast<std::uint16_t>(255 - g);
    // The window was enlarged by the offset, which comes off again: 104 by 64 with offsets of 4
    // gives 100 by 60.
    const QSize size = m_windowRect.size() - QSize(std::max(m_shadowDx, 0), std::max(m_shadowDy, 0));
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0) {
        m_shadow = QImage();
        m_shadowFor = t;
        return;
    }
    // Without the memory for the shadow the tip shows without one.
    try {
        BlurShadow(size, strength);
    } catch (const std::bad_alloc&) {
        m_shadow = QImage();
        m_shadowMask = {};
        m_shadowRows = {};
    }
    // Set after a failure too, so repaints at this transparency don't try the allocation again.
    m_shadowFor = t;
}

void CPPToolTip::BlurShadow(QSize size, std::uint16_t strength)
{
    const int w = size.width();
    const int h = size.height();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    m_shadowMask.assign(count, 0);
    for (const QRect& r : m_shape) {
        // The shape can reach past the shadow's image, for instance when the window was limited to
        // the screen, and writing there would overrun the mask.
        const QRect c = r.intersected(QRect(0, 0, w, h));
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::fill_n(m_shadowMask.begin() + static_cast<std::ptrdiff_t>(y) * w + c.left(), c.width(), strength);
    }
    // Setting the lowest bit makes the size odd, so the box has a middle pixel: 4 becomes 5, and
    // 255 stays. A gradient of 0 gives boxes of 1, which leave the edge sharp.
    const int bx = m_shadowGradient != 0 ? std::clamp(m_shadowBlurX, 1, 255) | 1 : 1;
    const int by = m_shadowGradient != 0 ? std::clamp(m_shadowBlurY, 1, 255) | 1 : 1;
    // Row sums of bx pixels (at most 255 × 255, so 32 bits are plenty).
    m_shadowRows.resize(count);
    const int hx = bx / 2;
    for (int y = 0; y < h; ++y) {
        const std::uint16_t* in = m_shadowMask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        std::uint32_t* out = m_shadowRows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        std::uint32_t sum = 0;
        for (int x = 0; x <= hx && x < w; ++x)
            sum += in[x];
        // With bx 3 the row 0, 51, 51, 51, 0 gives the sums 51, 102, 153, 102, 51. After writing
        // out[1] = 102 the loop adds in[3] and takes off in[0], which makes 153.
        for (int x = 0; x < w; ++x) {
            out[x] = sum;
            if (x + hx + 1 < w)
                sum += in[x + hx + 1];
            if (x - hx >= 0)
                sum -= in[x - hx];
        }
    }
    const int hy = by / 2;
    // Dividing by the whole area after both passes rounds once, not twice. A column sum is at most
    // 255 * 255 * 255, which fits in 32 bits.
    const std::uint32_t area = static_cast<std::uint32_t>(bx) * static_cast<std::uint32_t>(by);
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(w), 0);
    for (int y = 0; y <= hy && y < h; ++y) {
        const std::uint32_t* row = m_shadowRows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x)
            columns[static_cast<std::size_t>(x)] += row[x];
    }
    if (m_shadow.size() != size)
        m_shadow = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // QImage reports failed memory as a null image and doesn't throw, so this takes it to the
    // handler in MakeShadow.
    if (m_shadow.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < h; ++y) {
        auto* to = reinterpret_cast<QRgb*>(m_shadow.scanLine(y));
        for (int x = 0; x < w; ++x)
            to[x] = (columns[static_cast<std::size_t>(x)] / area) << 24;
        // Moves the box down one row, adding the row that enters and removing the one that leaves;
        // rows outside count as 0.
        if (y + hy + 1 < h) {
            const std::uint32_t* add =
                m_shadowRows.data() + static_cast<std::size_t>(y + hy + 1) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x)
                columns[static_cast<std::size_t>(x)] += add[x];
        }
        if (y - hy >= 0) {
            const std::uint32_t* remove =
                m_shadowRows.data() + static_cast<std::size_t>(y - hy) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x)
                columns[static_cast<std::size_t>(x)] -= remove[x];
        }
    }
}

void CPPToolTip::EnableParentNotify(bool enable)
{
    m_notify = enable;
}

// A new size shows after the next layout, a new colour at the next paint. A width or height of 0
// gives no border.
void CPPToolTip::SetBorder(COLORREF colour, int width, int height)
{
    m_borderColour = colour;
    m_hasBorder = true;
    m_borderWidth = width;
    m_borderHeight = height;
}

void CPPToolTip::SetBackgroundColors(COLORREF begin, COLORREF middle, COLORREF end)
{
    m_defaultColours = {begin, middle, end};
}

void CPPToolTip::SetBackgroundEffect(int effect, std::uint8_t granularity)
{
    m_defaultEffect = effect;
    m_defaultGranularity = granularity;
}

// A value of 0 switches its part off. The fade values are times per step: with 50, going from 100
// to 0 by 20 takes five ticks, or 250 ms. Except for polling, a running timer keeps its interval
// until started again.
void CPPToolTip::SetDelay(int kind, unsigned milliseconds)
{
    switch (kind) {
    case AutoHide: m_autoHide = milliseconds; break;
    case Initial: m_initialDelay = milliseconds; break;
    case FadeIn: m_fadeInStep = milliseconds; break;
    case FadeOut: m_fadeOutStep = milliseconds; break;
    case Polling:
        m_pollPeriod = milliseconds;
        m_pollTimer.stop();
        if (milliseconds != 0 && m_window)
            m_pollTimer.start(static_cast<int>(milliseconds));
        break;
    default: break;
    }
}

unsigned CPPToolTip::GetDelay(int kind) const
{
    switch (kind) {
    case AutoHide: return m_autoHide;
    case Initial: return m_initialDelay;
    case FadeIn: return m_fadeInStep;
    case FadeOut: return m_fadeOutStep;
    case Polling: return m_pollPeriod;
    default: return 0;
    }
}

void CPPToolTip::SetShadow(int dx, int dy, std::uint8_t darkness, int gradient, int blurX, int blurY)
{
    m_shadowDx = dx;
    m_shadowDy = dy;
    // The limit keeps 100 - m_shadowDarkness from going below zero in MakeShadow.
    m_shadowDarkness = std::min<std::uint8_t>(darkness, 100);
    m_shadowGradient = gradient;
    m_shadowBlurX = blurX;
    m_shadowBlurY = blurY;
    m_shadowFor = -1;
}

// Replaces the whole set, including sizes changed with SetShapeSize; the next layout uses it.
void CPPToolTip::SetShape(bool balloon)
{
    m_sizes = balloon ? kBalloonSizes : kRectangleSizes;
}

void CPPToolTip::SetShapeSize(int index, int value)
{
    if (index >= 0 && index < static_cast<int>(m_sizes.size()))
        m_sizes[static_cast<std::size_t>(index)] = value;
}

int CPPToolTip::GetShapeSize(int index) const
{
    return index >= 0 && index < static_cast<int>(m_sizes.size()) ? m_sizes[static_cast<std::size_t>(index)] : 0;
}

// --- Debug mode -------------------------------------------------------------------

namespace {

// The value goes into markup, where an opening angle bracket would begin a tag. A longer value
// keeps 21 characters and gets four more, 25 in all.
std::wstring Shorten(std::wstring value)
{
    std::replace(value.begin(), value.end(), L'<', L'?');
    if (value.size() > 25)
        value = value.substr(0, 21) + L" ...";
    return value;
}

std::wstring Row(const wchar_t* label, const std::wstring& value)
{
    return L"<tr><td width=70 bgcolor=buttonface>" + std::wstring(label) +
           L"</td><td width=130 bgcolor=window>" + Shorten(value) + L"</td></tr>";
}

// The format must take exactly one long long, so a text with more numbers is joined from several
// calls.
std::wstring Format(const char* format, long long a)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::wstring ClassName(const QWidget* w)
{
    return FromQString(QString::fromLatin1(w->metaObject()->className()));
}

std::wstring Handle(const QWidget* w)
{
    return Format("0x%08llX", static_cast<long long>(reinterpret_cast<std::uintptr_t>(w) & 0xFFFFFFFFu));
}

} // namespace

std::wstring CPPToolTip::WindowInformation(QPoint clientPoint) const
{
    ToolInfo tool;
    // Finds the widget even when it is disabled or has no tool; the second lookup tells whether it
    // has a tip to show.
    QWidget* w = FindToolWindow(clientPoint, &tool, false);
    ToolInfo enabledTool;
    const bool hasTip = FindToolWindow(clientPoint, &enabledTool, true) != nullptr;
    std::wstring text = L"<table><tr><td><font color=darkblue>Window</font><table border=1>";
    if (w != nullptr) {
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        text += Row(L"Class name", ClassName(w));
        text += Row(L"Title", FromQString(w->windowTitle()));
        text += Row(L"Handle", Handle(w));
        text += Row(L"Control ID", Format("%lld", 0));
        text += Row(L"Styles", Format("0x%08llX", w->isEnabled() ? 0x10000000LL : 0x18000000LL));
        // One is added because QRect ends on its last pixel: a widget 50 wide at 100 shows 150.
        text += Row(L"RECT", Format("(%lld, ", r.left()) + Format("%lld)-(", r.top()) +
                                 Format("%lld, ", r.right() + 1) + Format("%lld)", r.bottom() + 1));
        text += Row(L"Width", Format("%lld", r.width()));
        text += Row(L"Height", Format("%lld", r.height()));
    }
    text += Row(L"Has Tooltip", hasTip ? L"Yes" : L"No");
    text += L"</table></td><td><font color=darkblue>Window Owner</font><table border=1>";
    const QWidget* owner = w != nullptr ? w->parentWidget() : nullptr;
    text += Row(L"Class name", owner != nullptr ? ClassName(owner) : L"N/A");
    text += Row(L"Title", owner != nullptr ? FromQString(owner->windowTitle()) : L"N/A");
    text += Row(L"Handle", owner != nullptr ? Handle(owner) : L"N/A");
    text += L"</table><br><font color=darkblue>Mouse Cursor</font><table border=1>";
    text += Row(L"X", Format("%lld", clientPoint.x()));
    text += Row(L"Y", Format("%lld", clientPoint.y()));
    text += L"</table></td></tr></table>";
    return text;
}
