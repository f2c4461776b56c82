#pragma once

#include "app/UpdateHint.h"
#include "geo/MetaItem.h"

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class CAppDoc;

// The main window until the real one with its views, bars and panes takes
// over: an empty frame whose title shows the project (QtDocUi keeps it up to
// date), which asks before it closes and opens files dropped on it. It is a
// view of the document so far as to remember the selected item.
class MainFrameStub : public QMainWindow, public UpdateReceiver {
    Q_OBJECT

public:
    // Registers with the document as a view; the document must outlive it.
    explicit MainFrameStub(CAppDoc& document);
    ~MainFrameStub() override;

    // Asked before the window closes; false keeps it open. Unset: it closes.
    std::function<bool()> onQueryClose;
    // The window has closed.
    std::function<void()> onClosed;
    // Files dropped on the window, in order.
    std::function<void(const std::vector<std::wstring>& paths)> onDropFiles;

    // The title from the document ("<project>[*] - Korvalinde").
    void UpdateTitle();
    // The item of the last SelectItem broadcast, none after a new or opened project.
    const MetaItem& GetSelectedItem() const { return m_selected; }

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CAppDoc& m_document;
    MetaItem m_selected;
};
