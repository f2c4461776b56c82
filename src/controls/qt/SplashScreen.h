#pragma once

#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <list>
#include <string>

// Flags of a splash window.
inline constexpr std::uint32_t SplashFadeIn = 0x01;      // fade in over 500 ms when shown
inline constexpr std::uint32_t SplashFadeOut = 0x02;     // fade out over 200 ms when closed
inline constexpr std::uint32_t SplashHideOnInput = 0x20; // a mouse button or key press hides it

// Format flags of a text line, as the DrawText function knows them.
inline constexpr unsigned SplashTextCenter = 0x01;
inline constexpr unsigned SplashTextRight = 0x02;
inline constexpr unsigned SplashTextVCenter = 0x04;
inline constexpr unsigned SplashTextBottom = 0x08;
inline constexpr unsigned SplashTextWordBreak = 0x10;
inline constexpr unsigned SplashTextSingleLine = 0x20;

// A borderless window showing a picture with per-pixel transparency, with
// lines of text drawn onto it. It fades in and out, closes itself after a
// display time, on request, or when the user clicks it or presses a key, and
// deletes itself when it closes: create it with new and hold it in a
// QPointer. Fades run on timers (30 ms steps) and never block the thread.
class CSplashScreen : public QWidget {
    Q_OBJECT

public:
    // One line of text drawn onto the picture.
    struct TextItem {
        Rect rect; // picture pixels
        std::wstring text;
        unsigned format = 0;
        QFont font;
        COLORREF colour = 0;
    };

    CSplashScreen();
    ~CSplashScreen() override;

    // Loads the picture ":/png/<id>.png" and keeps display time (0: no
    // automatic close) and flags. False when the picture cannot be loaded.
    bool CreateSplash(QWidget* parent, unsigned pngResourceId, std::uint32_t displayTimeMs, std::uint32_t flags);
    // Adds a text line; nothing when the text is null. The font starts as the
    // application's default font; a face shorter than 32 characters replaces
    // its family; a height other than 0 sets its pixel size (negative: the
    // character height); a style of 0 or more sets bold (bit 0), italic (bit
    // 1) and underline (bit 2), -1 keeps the font's style.
    void AddTextLine(const Rect& rect, const wchar_t* text, unsigned format, COLORREF colour, const wchar_t* face,
                     int height, int style);
    // Draws the text lines onto the picture and shows the window without
    // activating it, centred on the point (screen pixels), or on the primary
    // screen's work area without one; fades in when the flag asks for it.
    void ShowCentered(const Point* centre);
    // Closes the window once it has been visible for the time: later, by a
    // timer, or now. A window hidden by the user closes at once.
    void CloseAfter(std::uint32_t ms);
    // Stops the timer, fades out when visible and closes.
    void CloseNow();
    // Closes at once, without a fade.
    void DestroyWindow();

    std::uint32_t GetFlags() const { return m_flags; }
    // The picture as it is shown (with the text lines once shown).
    const QImage& GetPicture() const { return m_picture; }
    const std::list<TextItem>& GetTextLines() const { return m_textLines; }
    // The close timer: whether it runs, and its period in milliseconds.
    bool IsCloseTimerActive() const { return m_closeTimer.isActive(); }
    int GetCloseTimerInterval() const { return m_closeTimer.interval(); }

protected:
    // Fades in (d > 0) or out (d < 0) over |d| milliseconds in 30 ms steps;
    // then continues with what follows the fade.
    virtual void RunFade(int d);
    // The clock: milliseconds since the epoch.
    virtual std::uint64_t NowMilliseconds() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DrawTextLines();
    void FadeStep();
    void SetAlpha(int alpha);
    void OnCloseTimer();

    std::uint32_t m_flags = 0;
    std::uint32_t m_displayTime = 2000;
    std::uint64_t m_shownAt = 0;
    QImage m_picture;
    std::list<TextItem> m_textLines;
    QTimer m_closeTimer;
    QTimer m_fadeTimer;
    int m_fadeLength = 0; // signed, as given to RunFade
    int m_fadeSteps = 0;
    int m_fadeStep = 0;
    double m_fadeFrom = 1.0;
};
