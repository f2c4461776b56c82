#pragma once

#include "controls/core/TipPlacement.h"
#include "controls/html/PPHtmlDrawer.h"
#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;
class QEvent;

// A tip window that shows texts of the HTML drawer's dialect: a balloon with
// a pointer at the cursor (or a plain rectangle), a background effect, a
// border and a soft shadow. Its owner registers tools (rectangles of its
// widgets), the tip watches the owner's mouse and keys through an event
// filter (it never takes an event from the owner), waits until the cursor
// rests on a tool, asks for the text (NeedText) and shows it; input, the
// auto-hide time, leaving the tool or the application losing activation
// hide it. Links in a tip show the pointing hand, change look on hover and
// open on a click.
//
// The window is a frameless tool window that never takes the focus. Where
// the window system composites, the shadow and the fading are drawn with a
// translucent background; elsewhere the shape is the window's mask and is
// drawn without them. RenderTo draws the whole tip into an image, as the
// window shows it over a transparent screen.
class CPPToolTip : public QObject {
    Q_OBJECT

public:
    // One tool: a rectangle of a widget with its tip.
    struct ToolInfo {
        enum Mask : std::uint32_t {
            MaskEffect = 0x02,
            MaskColours = 0x04,
            MaskDirection = 0x08,
            MaskBehaviour = 0x10,
            MaskTransparency = 0x20,
        };
        std::uint32_t id = 0;
        // Client coordinates of the tool's widget; the only tool of a widget
        // with an empty rectangle covers the widget.
        Rect rectangle{};
        std::wstring text;
        std::uint32_t mask = 0;
        std::uint32_t direction = 0x10;
        std::int32_t effect = 0;
        std::uint32_t behaviour = 0;
        std::uint8_t granularity = 0;
        std::uint8_t transparency = 0;
        std::array<COLORREF, 3> colours{};
    };
    enum Behaviour : std::uint32_t {
        ShowAgain = 0x01,     // every move in the tool shows the tip anew
        FollowCursor = 0x02,  // the tip moves with the cursor
        StayInTool = 0x04,    // moves inside the tool keep the tip
        StayOverTip = 0x08,   // the cursor over the tip keeps it
        NoAutoHide = 0x10,    // only input or leaving hides it
    };
    enum DelayKind { AutoHide = 2, Initial = 3, FadeIn = 4, FadeOut = 5, Polling = 6 };
    enum State { Hidden = 0, Showing = 1, Shown = 2, Hiding = 3 };
    enum ShapeSize {
        CornerWidth = 0,
        CornerHeight = 1,
        MarginX = 2,
        MarginY = 3,
        PointerWidth = 4,
        PointerLength = 5,
        PointerDistance = 6,
    };
    // Asked before a tip is shown, with the defaults filled in: the owner
    // may rewrite any field of the tool, the text above all. An empty text
    // shows nothing.
    using NeedTextHandler = std::function<void(QWidget* toolWindow, QPoint cursor, ToolInfo& tool)>;
    using CursorSource = std::function<QPoint()>;

    explicit CPPToolTip(QObject* parent = nullptr);
    ~CPPToolTip() override;
    CPPToolTip(const CPPToolTip&) = delete;
    CPPToolTip& operator=(const CPPToolTip&) = delete;

    // Makes the tip window for the owner widget and starts watching its
    // events; false when there is no owner or the window exists already.
    bool CreateTipWindow(QWidget* parent, bool balloon = true);
    QWidget* TipWindow() const;
    void DestroyWindow();

    // Replaces the window's tool with an equal rectangle, else appends.
    void AddTool(QWidget* window, const ToolInfo& tool);
    // One event the owner (or the tip window) sees; never takes it.
    void RelayEvent(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void HideTip();
    void EnableParentNotify(bool enable);
    void SetNeedTextHandler(NeedTextHandler handler) { m_needText = std::move(handler); }
    void SetBorder(COLORREF colour, int width, int height);
    void SetBackgroundColors(COLORREF begin, COLORREF middle, COLORREF end);
    void SetBackgroundEffect(int effect, std::uint8_t granularity);
    void SetDelay(int kind, unsigned milliseconds);
    unsigned GetDelay(int kind) const;
    void SetShadow(int dx, int dy, std::uint8_t darkness, int gradient = 1, int blurX = 7, int blurY = 7);
    std::uint8_t ShadowDarkness() const { return m_shadowDarkness; }
    void SetShape(bool balloon);
    void SetShapeSize(int index, int value);
    int GetShapeSize(int index) const;
    void SetDefaultDirection(std::uint32_t direction) { m_defaultDirection = direction; }
    void SetDefaultBehaviour(std::uint32_t behaviour) { m_defaultBehaviour = behaviour; }
    void SetRepaintOnHover(bool repaint) { m_repaintOnHover = repaint; }
    void SetDebugMode(bool debug) { m_debugMode = debug; }

    // Where the cursor is, in screen pixels (the tip shows only while it
    // rests); QCursor::pos unless replaced.
    void SetCursorSource(CursorSource source) { m_cursorSource = std::move(source); }
    // The desktop the tip stays on; the virtual desktop unless set.
    void SetDesktopRect(const QRect& desktop) { m_desktop = desktop; }
    // Whether the window gets a translucent background with shadow and
    // fading; decided when the window is made unless set before.
    void SetComposited(bool composited) { m_composited = composited ? 1 : 0; }

    // Lays out the tool's text for a tip at the screen point, as a show
    // does (the defaults fill what the tool's mask leaves out), without the
    // window; false for an empty text.
    bool LayOut(const ToolInfo& tool, QPoint cursor);
    // Draws the laid-out tip at transparency 0..100 into an image of the
    // window's size (ARGB, transparent outside the shape and the shadow).
    QImage RenderTo(int transparency);
    void RenderTo(QImage& image, int transparency);

    int GetState() const { return m_state; }
    bool IsTipShown() const;
    // The direction used, and the window's rectangle on the screen.
    std::uint32_t Placement() const { return m_placement; }
    QRect WindowRect() const { return m_windowRect; }
    QRect BodyRect() const { return m_body; }
    QRect ContentRect() const { return m_content; }
    const QRegion& ShapeRegion() const { return m_shape; }
    int TransparencyStep() const { return m_transparencyStep; }
    const ToolInfo& CurrentTool() const { return m_currentTool; }
    CPPHtmlDrawer& Drawer() { return m_drawer; }
    // How many times the tip was painted (tests wait for repaints).
    int PaintCount() const { return m_paints; }

    // Whether a show waits for the initial delay.
    bool IsShowScheduled() const { return m_showTimer.isActive(); }

signals:
    void NeedText(QWidget* toolWindow, QPoint cursor, CPPToolTip::ToolInfo* tool);
    // The shown tip is painted again at the transparency (fading, hover,
    // animations).
    void Repainted(int transparency);

private:
    friend class CPPTipWindow;
    void MouseMove(QPoint screen);
    void LeftButtonDown(QPoint screen);
    bool CursorOverTip(QPoint screen) const;
    bool HasPointer() const;
    QWidget* FindToolWindow(QPoint clientPoint, ToolInfo* tool, bool enabledOnly) const;
    void ScheduleShow(QWidget* window, const ToolInfo& tool, bool withDelay);
    void StartHiding();
    void RestartAutoHide();
    void OnShowTimer();
    void OnHideTimer();
    void OnFadeInTimer();
    void OnFadeOutTimer();
    void OnPollTimer();
    void ShowAt(QPoint cursor);
    void FillDefaults(ToolInfo& tool) const;
    QRegion MakeShape(const QSize& size, const Point& anchor) const;
    void Repaint(int transparency);
    void Paint(QPainter& painter, int transparency);
    void MakeShadow(int transparency);
    // The shape's mask blurred into m_shadow; throws std::bad_alloc when its
    // buffers cannot be had.
    void BlurShadow(QSize size, std::uint16_t strength);
    std::wstring WindowInformation(QPoint clientPoint) const;
    void ForgetCurrent();
    QPoint CursorPos() const;
    QRect Desktop() const;
    // The largest window a tip at the screen point may have: the desktop
    // when one is set, else the available part of the screen under it.
    QSize LargestWindow(QPoint cursor) const;
    void OnHover(int link);

    CPPHtmlDrawer m_drawer;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_window;
    bool m_notify = false;
    bool m_repaintOnHover = true;
    bool m_debugMode = false;
    QPoint m_lastCursor{0, 0};
    bool m_cursorKnown = false;
    QPointer<QWidget> m_currentWindow;
    ToolInfo m_currentTool;
    bool m_pendingWithDelay = false;
    bool m_pending = false;
    QPointer<QWidget> m_nextWindow;
    ToolInfo m_nextTool;
    std::uint32_t m_placement = 0x10;
    int m_transparencyStep = 0;
    int m_state = Hidden;
    std::array<COLORREF, 3> m_defaultColours{};
    QImage m_background;
    COLORREF m_borderColour = 0;
    bool m_hasBorder = true;
    int m_borderWidth = 1;
    int m_borderHeight = 1;
    int m_shadowGradient = 1;
    int m_shadowDx = 6;
    int m_shadowDy = 6;
    int m_shadowBlurX = 7;
    int m_shadowBlurY = 7;
    std::uint8_t m_shadowDarkness = 50;
    QRegion m_shape;
    QRegion m_frame;
    // Whether the text was cut to keep the window within the screen.
    bool m_clipText = false;
    // The tip's picture of the last paint: the effect, the text, the border.
    QImage m_picture;
    QPoint m_lastShowCursor;
    // The shadow as a translucent picture, made at the show for each
    // transparency it was asked for last.
    QImage m_shadow;
    std::vector<std::uint16_t> m_shadowMask;
    std::vector<std::uint32_t> m_shadowRows;
    int m_shadowFor = -1;
    unsigned m_autoHide = 5000;
    unsigned m_initialDelay = 500;
    unsigned m_fadeInStep = 0;
    unsigned m_fadeOutStep = 0;
    unsigned m_pollPeriod = 100;
    std::uint32_t m_defaultBehaviour = 0;
    std::int32_t m_defaultEffect = 0;
    std::uint32_t m_defaultDirection = 0x10;
    std::uint8_t m_defaultGranularity = 0;
    std::uint8_t m_defaultTransparency = 0;
    std::array<int, 7> m_sizes{};
    QRect m_content;
    QRect m_body;
    QRect m_windowRect;
    ToolInfo m_shownTool;
    std::map<QWidget*, std::vector<ToolInfo>> m_tools;
    NeedTextHandler m_needText;
    CursorSource m_cursorSource;
    QRect m_desktop;
    int m_composited = -1;
    int m_paints = 0;

    QTimer m_showTimer;     // the initial delay
    QTimer m_hideTimer;     // the auto-hide time
    QTimer m_fadeInTimer;
    QTimer m_fadeOutTimer;
    QTimer m_pollTimer;     // steps animated pictures
};
