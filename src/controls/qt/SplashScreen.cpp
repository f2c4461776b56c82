/*
 * Loads a picture, draws queued text lines into it and shows it as a translucent top-level window
 * driven by two timers. The order of calls is CreateSplash, AddTextLine, ShowCentered, because the
 * text is burned into the picture just before the window appears. RunFade stores a signed fade
 * length and FadeStep moves the opacity along it. A finished fade-in starts the close timer, and a
 * finished fade-out ends in DestroyWindow, which closes the window and so deletes it.
 */
#include "controls/qt/SplashScreen.h"

#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <cwchar>

namespace {

constexpr int FadeStepMs = 30;
constexpr int FadeInMs = 500;
constexpr int FadeOutMs = 200;

// Centre wins over right when both are set, and left and top are the fallbacks. For example, 0x25
// (single line, vertical centre, centre) gives AlignHCenter with AlignVCenter.
int ToQtAlignment(unsigned format)
{
    int flags = 0;
    if (format & SplashTextCenter)
        flags |= Qt::AlignHCenter;
    else if (format & SplashTextRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement applies to single lines only, as with DrawText.
    if ((format & SplashTextSingleLine) && (format & SplashTextVCenter))
        flags |= Qt::AlignVCenter;
    else if ((format & SplashTextSingleLine) && (format & SplashTextBottom))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if ((format & SplashTextWordBreak) && !(format & SplashTextSingleLine))
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace

CSplashScreen::CSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    // The splash never keeps the program running, nor ends it by closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &CSplashScreen::OnCloseTimer);
    m_fadeTimer.setInterval(FadeStepMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, &CSplashScreen::FadeStep);
}

CSplashScreen::~CSplashScreen() = default;

bool CSplashScreen::CreateSplash(QWidget* parent, unsigned pngResourceId, std::uint32_t displayTimeMs,
                                 std::uint32_t flags)
{
    QImage picture(QStringLiteral(":/png/%1.png").arg(pngResourceId));
    if (picture.isNull())
        return false;
    m_picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_displayTime = displayTimeMs;
    m_flags = flags;
    // Giving a widget a parent without flags would turn it into a child inside that parent;
    // passing the current flags keeps it a separate window.
    if (parent != nullptr)
        setParent(parent, windowFlags());
    return true;
}

void CSplashScreen::AddTextLine(const Rect& rect, const wchar_t* text, unsigned format, COLORREF colour,
                                const wchar_t* face, int height, int style)
{
    if (text == nullptr)
        return;
    TextItem item;
    item.rect = rect;
    item.text = text;
    item.format = format;
    item.colour = colour;
    item.font = QApplication::font();
    if (face != nullptr && std::wcslen(face) < 32)
        item.font.setFamily(ToQString(face));
    // The sign is dropped, so -13 and 13 both give 13 pixels.
    if (height != 0)
        item.font.setPixelSize(std::abs(height));
    // The three attributes are set or cleared together: 5 means bold and underlined but not
    // italic, and 0 clears them all.
    if (style >= 0) {
        item.font.setBold((style & 1) != 0);
        item.font.setItalic((style & 2) != 0);
        item.font.setUnderline((style & 4) != 0);
    }
    m_textLines.push_back(item);
}

void CSplashScreen::DrawTextLines()
{
    if (m_textLines.empty() || m_picture.isNull())
        return;
    QPainter painter(&m_picture);
    for (const TextItem& item : m_textLines) {
        painter.setFont(item.font);
        painter.setPen(ToQColor(item.colour));
        const QRect box = ToQRect(item.rect);
        const int alignment = ToQtAlignment(item.format);
        const QString text = ToQString(item.text);
        // The box shrinks to the area the text really takes, so the black backing does not cover
        // the whole rectangle of the item.
        const QRect bounds = painter.boundingRect(box, alignment, text);
        // The previous pass of the loop left DestinationOver set, which would put this text behind
        // the picture.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawText(bounds, alignment, text);
        // The text's box becomes opaque, so text over a transparent part of
        // the picture stays readable; the colours stay as drawn.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(bounds, Qt::black);
    }
}

void CSplashScreen::ShowCentered(const Point* centre)
{
    const QSize size = m_picture.size();
    QPoint topLeft;
    // The point becomes the middle of the picture: centre (500, 400) with a 300 x 200 picture
    // gives the top left corner (350, 300). With neither a point nor a screen the corner stays at
    // (0, 0).
    if (centre != nullptr) {
        topLeft = QPoint(centre->x - size.width() / 2, centre->y - size.height() / 2);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        topLeft = QPoint(area.left() + (area.width() - size.width()) / 2,
                         area.top() + (area.height() - size.height()) / 2);
    }
    DrawTextLines();
    setFixedSize(size);
    move(topLeft);
    // Zero opacity before show() keeps the picture from flashing up in full ahead of the first
    // fade step.
    setWindowOpacity(0.0);
    show();
    // Without the flag a fade of 1 ms still takes the same path: one step at opacity 0, then full
    // opacity on the next tick.
    RunFade((m_flags & SplashFadeIn) ? FadeInMs : 1);
}

void CSplashScreen::RunFade(int d)
{
    m_fadeTimer.stop();
    m_fadeLength = d;
    if (d == 0)
        return;
    const int m = std::abs(d);
    // Rounds up to whole steps: 500 ms gives 499 / 30 + 1 = 17 steps, 200 ms gives 7.
    m_fadeSteps = (m - 1) / FadeStepMs + 1;
    m_fadeStep = 0;
    // A fade-out starts from the opacity reached so far, so closing during a fade-in causes no
    // jump.
    m_fadeFrom = windowOpacity();
    if (d > 0) {
        // Visible in full once the fade has run; the display time counts from then.
        m_shownAt = NowMilliseconds() + static_cast<std::uint64_t>(m_fadeSteps) * FadeStepMs;
    }
    // The first step runs at once with elapsed time 0. There is at least one step, so this call
    // cannot end the fade before the timer starts.
    FadeStep();
    m_fadeTimer.start();
}

void CSplashScreen::FadeStep()
{
    const int m = std::abs(m_fadeLength);
    if (m_fadeStep < m_fadeSteps) {
        // The opacity follows the step count, not the clock. In a 500 ms fade-in the third step
        // has elapsed 60 and alpha 30, the last has 480 and alpha 244; the tick after it sets 255
        // below.
        const double elapsed = static_cast<double>(FadeStepMs) * m_fadeStep++;
        if (m_fadeLength > 0)
            SetAlpha(static_cast<int>(255.0 * elapsed / m));
        else
            SetAlpha(static_cast<int>(255.0 * m_fadeFrom * (1.0 - elapsed / m)));
        return;
    }
    m_fadeTimer.stop();
    if (m_fadeLength > 0) {
        SetAlpha(255);
        // CloseAfter may have started the timer during the fade-in; its time then stands and the
        // display time is not used.
        if (m_displayTime != 0 && !m_closeTimer.isActive())
            m_closeTimer.start(static_cast<int>(m_displayTime));
    } else {
        SetAlpha(0);
        DestroyWindow();
    }
}

void CSplashScreen::SetAlpha(int alpha)
{
    setWindowOpacity(alpha / 255.0);
}

std::uint64_t CSplashScreen::NowMilliseconds() const
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void CSplashScreen::CloseAfter(std::uint32_t ms)
{
    // The new request replaces a pending close, including the one set from the display time.
    m_closeTimer.stop();
    if (!isVisible()) {
        DestroyWindow();
        return;
    }
    const std::uint64_t now = NowMilliseconds();
    // m_shownAt is the planned end of the fade-in. If that is 10000, ms is 2000 and now is 10500,
    // the timer runs for 1500 ms.
    const std::uint64_t due = m_shownAt + ms;
    if (now < due) {
        m_closeTimer.start(static_cast<int>(due - now));
        return;
    }
    CloseNow();
}

void CSplashScreen::CloseNow()
{
    m_closeTimer.stop();
    // A fade-out already running is left to finish, so a second call neither restarts it nor cuts
    // it short.
    if (isVisible() && !(m_fadeLength < 0 && m_fadeTimer.isActive())) {
        RunFade((m_flags & SplashFadeOut) ? -FadeOutMs : -1);
        return;
    }
    if (!m_fadeTimer.isActive())
        DestroyWindow();
}

void CSplashScreen::DestroyWindow()
{
    // Deletion is deferred, so both timers stop first and cannot fire on a window that is already
    // closed.
    m_closeTimer.stop();
    m_fadeTimer.stop();
    hide();
    close(); // deletes the object later
}

void CSplashScreen::OnCloseTimer()
{
    CloseNow();
}

void CSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode copies the alpha values as well, so transparent parts of the picture become
    // transparent parts of the window.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void CSplashScreen::mousePressEvent(QMouseEvent* event)
{
    // This only hides the window; the object lives on until it is closed, which CloseAfter then
    // does without waiting.
    if (m_flags & SplashHideOnInput) {
        hide();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CSplashScreen::keyPressEvent(QKeyEvent* event)
{
    if (m_flags & SplashHideOnInput) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
