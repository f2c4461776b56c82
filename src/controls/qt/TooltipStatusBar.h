#pragma once

#include <QStatusBar>
#include <functional>
#include <string>
#include <vector>

class QLabel;

// A tooltip text request of a tool: the tool id and, once answered, the text.
struct ToolTipTextRequest {
    unsigned toolId = 0;
    std::wstring text;
};

// The main window's status bar, whose panes show tooltips. Each pane stands
// for a command id; when the tip of a pane is asked for, the pane index is
// replaced by that command id and the request goes on to the frame window,
// whose tooltip handler supplies the text of the command id, as for toolbar
// buttons.
class CTooltipStatusBar : public QStatusBar {
    Q_OBJECT

public:
    // The frame window's tooltip handler: answers a request with the text of
    // its tool id.
    using FrameToolTipHandler = std::function<void(ToolTipTextRequest& request)>;

    explicit CTooltipStatusBar(QWidget* parent = nullptr);
    ~CTooltipStatusBar() override;

    // Replaces the panes by one pane per command id, left to right.
    void SetIndicators(const std::vector<unsigned>& commandIds);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    // The command id of a pane; 0 for an index beyond the panes.
    unsigned GetItemID(int index) const;
    QLabel* GetPane(int index) const;
    void SetPaneText(int index, const std::wstring& text);

    void SetFrameToolTipHandler(FrameToolTipHandler handler) { m_frameHandler = std::move(handler); }

    // A tooltip text request whose tool id is a pane index: when the bar has
    // a parent and the index names a pane, the tool id becomes the pane's
    // command id. Always false, so the request goes on to the frame window.
    bool OnToolTipText(ToolTipTextRequest* request) const;

protected:
    bool event(QEvent* event) override;

private:
    struct Pane {
        unsigned commandId = 0;
        QLabel* label = nullptr;
    };

    std::vector<Pane> m_panes;
    FrameToolTipHandler m_frameHandler;
};
