#pragma once

#include <QDockWidget>
#include <QSize>
#include <string>
#include <string_view>

class Profile;
class QMainWindow;

// A docking pane that keeps three sizes (docked at the top or bottom, docked
// at the left or right, floating), each with a minimum, and stores them in
// the profile section "<profile name>-SCBar-<bar id>". The pane holds one
// child that fills it; the child's minimum size sets the pane's minima. The
// close button only hides the pane. The object name ("SCBar-<id>") names the
// pane in the main window's saved layout.
class CSizingControlBar : public QDockWidget {
    Q_OBJECT

public:
    // Control ids of the docking sides.
    static constexpr unsigned DockTop = 59419;
    static constexpr unsigned DockLeft = 59420;
    static constexpr unsigned DockRight = 59421;
    static constexpr unsigned DockBottom = 59422;
    static constexpr unsigned DockFloat = 59423;

    static constexpr int kEdgeWidth = 5;
    static constexpr int kGripperWidth = 12;

    CSizingControlBar(const QString& title, unsigned barId, QWidget* parent = nullptr);
    ~CSizingControlBar() override;

    unsigned GetBarId() const { return m_barId; }

    // The one child, sized with the pane. Its minimum size becomes the
    // floating minimum; the docked minima add the sizing edges and the gripper.
    void SetChildWidget(QWidget* child);

    // The side the pane is docked at (DockTop ... DockBottom), DockFloat when
    // floating, 0 before it was placed (counts as floating).
    unsigned GetDockingSide() const { return m_dockingSide; }
    bool IsFloatingBar() const;
    bool IsTopOrBottomDocked() const;
    bool IsLeftOrRightDocked() const;

    QSize GetHorzSize() const { return m_horz; }
    QSize GetVertSize() const { return m_vert; }
    QSize GetFloatSize() const { return m_float; }
    QSize GetMinHorzSize() const { return m_minHorz; }
    QSize GetMinVertSize() const { return m_minVert; }
    QSize GetMinFloatSize() const { return m_minFloat; }
    // Sets all three sizes (before the pane is placed).
    void SetDefaultSize(QSize size);

    // The profile section of the sizes: "%s-SCBar-%d" of profile name and bar id.
    std::wstring GetSizeSection(std::wstring_view profileName) const;
    // Reads the six sizes: each stored value (default: the current one),
    // raised to its minimum and cut to the available screen, so that a damaged
    // value cannot make the pane larger than any screen.
    void RestoreSizes(const Profile& profile, std::wstring_view profileName);
    // Writes the six sizes.
    void StoreSizes(Profile& profile, std::wstring_view profileName) const;

    // Gives the pane the size of its current state inside its main window.
    void ApplySize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnDockLocationChanged(Qt::DockWidgetArea area);
    void OnTopLevelChanged(bool floating);
    QMainWindow* GetMainWindow() const;

    unsigned m_barId;
    unsigned m_dockingSide = 0;
    QSize m_horz{200, 200};
    QSize m_vert{200, 200};
    QSize m_float{200, 200};
    QSize m_minHorz{33, 32};
    QSize m_minVert{33, 32};
    QSize m_minFloat{37, 32};
    bool m_applying = false;
};

// The pane with the gripper and the close button of a docked bar (Qt's title
// bar); shown only while the pane is docked.
class CSizingControlBarG : public CSizingControlBar {
    Q_OBJECT

public:
    using CSizingControlBar::CSizingControlBar;
    ~CSizingControlBarG() override;

    bool ShowsGripper() const { return !IsFloatingBar(); }
};
