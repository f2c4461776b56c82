#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CMouseGestureCtrl;
class QComboBox;

// "Add Mouse Gesture": one gesture, drawn with the right button or picked
// from the predefined gestures, as a gesture line with an empty name.
class CDlgGesturesAdd : public QDialog {
    Q_OBJECT

public:
    explicit CDlgGesturesAdd(QWidget* parent = nullptr);

    // The result after OK, ending in "|#"; empty before.
    const std::wstring& GetGestureLine() const { return m_line; }

    // The predefined gesture lines in the order the list shows them.
    static const std::vector<std::wstring>& PredefinedLines();

    QComboBox* GetPredefined() const { return m_predefined; }
    CMouseGestureCtrl* GetGestureCtrl() const { return m_gesture; }

    void accept() override;

private:
    void OnSelEndOkPredefined(int index);

    QComboBox* m_predefined = nullptr;
    CMouseGestureCtrl* m_gesture = nullptr;
    std::wstring m_line;
};
