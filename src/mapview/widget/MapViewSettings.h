#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QPainter;

// A longitude-latitude pair, in that order.
struct GeoPos {
    double longitude = 0.0;
    double latitude = 0.0;
};

// What the derived map view copies in from the program's settings and hooks,
// as the map view keeps it: the home position, the keys that stand for
// mouse buttons, what the wheel does, gestures, the focus rectangle, the key
// table, the accelerators that come before the view's own keys, the time
// limit of the item drawing and whether the view draws for a printer.
class CMapViewSettings {
public:
    // The time source of the item drawing limit, in milliseconds.
    using TickSource = std::function<std::uint64_t()>;

    // The home position; 1e25 each until set.
    void SetHomePosition(double longitude, double latitude) { m_homePos = GeoPos{longitude, latitude}; }
    GeoPos GetHomePosition() const { return m_homePos; }
    // Latitude within -90..90 and longitude within -180..180.
    bool IsHomePositionValid() const;

    // Keys that stand for the left, middle and right mouse button: accelerator
    // flags (shift 0x04, control 0x08, alt 0x10) shifted left by 16, or-ed
    // with the virtual-key code; 0 = none.
    enum MouseButton { LeftButton = 0, MiddleButton = 1, RightButton = 2 };
    void SetMouseButtonKey(MouseButton button, std::uint32_t key) { m_buttonKeys[button] = key; }
    std::uint32_t GetMouseButtonKey(MouseButton button) const { return m_buttonKeys[button]; }
    // 0 = the wheel zooms (made for a mouse wheel), 1 = the wheel scrolls
    // (made for a touch pad).
    void SetMoveZoomMode(std::int32_t mode) { m_moveZoomMode = mode; }
    std::int32_t GetMoveZoomMode() const { return m_moveZoomMode; }
    // Whether right-button drags become mouse gestures.
    void EnableGestures(bool enable) { m_gesturesEnabled = enable; }
    bool AreGesturesEnabled() const { return m_gesturesEnabled; }
    // Whether the focused view shows the focus rectangle.
    void SetShowFocusRect(bool show) { m_showFocusRect = show; }
    bool IsFocusRectShown() const { return m_showFocusRect; }

    // Turns a Qt key into its virtual-key code (false for none); the
    // derived view plugs in the program's key table. Without one, letters,
    // digits, arrows and the modifier keys are known.
    using KeyTranslator = std::function<bool(int qtKey, Qt::KeyboardModifiers modifiers, std::uint16_t& vk)>;
    void SetKeyTranslator(KeyTranslator translator) { m_keyTranslator = std::move(translator); }
    bool HasKeyTranslator() const { return static_cast<bool>(m_keyTranslator); }
    // The code of the key by the plugged-in table; false for none.
    bool TranslateByKeyTable(int qtKey, Qt::KeyboardModifiers modifiers, std::uint16_t& vk) const
    {
        return m_keyTranslator && m_keyTranslator(qtKey, modifiers, vk);
    }
    // The program's accelerators come before the view's own keys: a pressed
    // key the hook claims (it returns true, having run the key's command) is
    // not handled by the view. Keys Qt's shortcuts took never come here; this
    // catches the ones they let through (a disabled command, a key variant).
    using AcceleratorHook = std::function<bool(const QKeyEvent& event)>;
    void SetAcceleratorHook(AcceleratorHook hook) { m_acceleratorHook = std::move(hook); }
    // Whether the hook claims the pressed key (and so ran its command).
    bool IsClaimedByAccelerator(const QKeyEvent& event) const { return m_acceleratorHook && m_acceleratorHook(event); }

    // Milliseconds the items of one paint may take; 0 = no limit.
    void SetItemDrawTimeLimit(std::int32_t milliseconds) { m_itemTimeLimit = milliseconds; }
    std::int32_t GetItemDrawTimeLimit() const { return m_itemTimeLimit; }
    // Replaces the clock of the item drawing limit (tests); null = the steady clock.
    void SetTickSource(TickSource source) { m_tickSource = std::move(source); }
    // The clock of the item drawing limit, in milliseconds.
    std::uint64_t Ticks() const;

    // Set while the view draws for a printer (also through an image that goes
    // to the printer afterwards).
    void SetPrinting(bool printing) { m_printing = printing; }
    // The flag, or the painter draws on a printer.
    bool IsPrinting(const QPainter* painter) const;

private:
    GeoPos m_homePos{1e25, 1e25};
    std::uint32_t m_buttonKeys[3] = {0, 0, 0};
    std::int32_t m_moveZoomMode = 0;
    bool m_gesturesEnabled = false;
    bool m_showFocusRect = false;
    KeyTranslator m_keyTranslator;
    AcceleratorHook m_acceleratorHook;
    std::int32_t m_itemTimeLimit = 0;
    TickSource m_tickSource;
    bool m_printing = false;
};
