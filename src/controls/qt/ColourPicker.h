#pragma once

#include "platform/core/Colour.h"

#include <QPointer>
#include <QPushButton>

class CColourPopup;

// A button that shows a colour with a drop-down arrow; a click (or Space)
// opens CColourPopup below it. The chosen colour is either the button's fill
// (the default) or the colour of its caption.
//
// Signals, each with the colour and the picker that sends it:
//   colourChanged       the highlight in the popup moved (the picker takes
//                       the colour at once only with track selection on);
//                       also after selectionEnded when a receiver of it
//                       changed the picker's colour
//   droppedDown         the popup opened
//   closedUp            the popup closed; always before one of:
//   selectionEnded      a colour was chosen (the picker shows it)
//   selectionCancelled  the choice was cancelled (the picker shows the
//                       colour it had before)
class CColourPicker : public QPushButton {
    Q_OBJECT

public:
    static constexpr COLORREF NoColour = 0xFF000000;
    enum class Mode { Label = 1, Fill = 2 };

    explicit CColourPicker(QWidget* parent = nullptr);
    ~CColourPicker() override;

    COLORREF GetColour() const;
    void SetColour(COLORREF colour);
    COLORREF GetFillColour() const { return m_fill; }
    void SetFillColour(COLORREF colour);
    COLORREF GetLabelColour() const { return m_label; }
    void SetLabelColour(COLORREF colour);

    void SetSelectionMode(Mode mode) { m_mode = mode; }
    Mode GetSelectionMode() const { return m_mode; }
    void SetTrackSelection(bool on) { m_trackSelection = on; }
    bool GetTrackSelection() const { return m_trackSelection; }
    // The captions of the popup's boxes; an empty text leaves the box out.
    void SetDefaultText(const QString& text) { m_defaultText = text; }
    void SetCustomText(const QString& text) { m_customText = text; }
    QString GetDefaultText() const { return m_defaultText; }
    QString GetCustomText() const { return m_customText; }

    bool IsPopupOpen() const { return m_popupOpen; }
    // The open popup; null while none is shown.
    CColourPopup* GetPopup() const { return m_popup; }
    // Where the drop-down arrow is drawn.
    QRect GetArrowRect() const { return m_arrow; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void colourChanged(COLORREF colour, CColourPicker* picker);
    void droppedDown(COLORREF colour, CColourPicker* picker);
    void closedUp(COLORREF colour, CColourPicker* picker);
    void selectionEnded(COLORREF colour, CColourPicker* picker);
    void selectionCancelled(COLORREF colour, CColourPicker* picker);

protected:
    // Makes the popup; null when it cannot be shown.
    virtual CColourPopup* CreatePopup(QPoint at, COLORREF colour);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OpenPopup();
    void AdjustSize();
    int ArrowExtent() const;
    void OnHighlighted(COLORREF colour);
    void OnEnded(COLORREF colour);
    void OnCancelled(COLORREF colour);

    QRect m_arrow;
    bool m_popupOpen = false;
    bool m_trackSelection = false;
    COLORREF m_fill = NoColour;
    COLORREF m_label = NoColour;
    Mode m_mode = Mode::Fill;
    QString m_defaultText;
    QString m_customText;
    QPointer<CColourPopup> m_popup;
};
