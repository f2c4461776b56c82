#pragma once

#include <QDialog>

class CMouseGestureCtrl;
class GestureSet;
class MenuCommandCatalog;
class QLabel;

// "Test Mouse Gestures": runs the recogniser on every stroke drawn with the
// right button and shows the command it finds, or why it finds none.
class CDlgGesturesTest : public QDialog {
    Q_OBJECT

public:
    // Neither the set nor the catalogue is owned.
    CDlgGesturesTest(GestureSet& gestures, const MenuCommandCatalog& catalog, QWidget* parent = nullptr);

    CMouseGestureCtrl* GetGestureCtrl() const { return m_gesture; }
    QLabel* GetResult() const { return m_result; }

    void Analyse();

private:
    GestureSet& m_gestures;
    const MenuCommandCatalog& m_catalog;
    CMouseGestureCtrl* m_gesture = nullptr;
    QLabel* m_result = nullptr;
};
