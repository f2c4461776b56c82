#pragma once

#include <QFrame>
#include <QString>
#include <vector>

class Cmd;
class CmdProcessor;
class QLabel;
class QListWidget;

// The list that drops down under the arrow of the Undo or Redo button: the
// commands of the undo (or redo) history, newest (or next) first. The arrow
// keys only move the selection and say how many commands it covers; Enter
// or a click undoes (or redoes) every command down to the chosen one in one
// go. Escape or a click elsewhere closes it without a change. The list
// deletes itself when it closes.
class CDlgCmdList : public QFrame {
    Q_OBJECT

public:
    // The owner is the main window; the processor must outlive the list.
    CDlgCmdList(QWidget* owner, CmdProcessor& processor, bool undo);
    ~CDlgCmdList() override;

    // Shows the list with its top left corner at the point (global
    // coordinates), kept inside the work area of the nearest monitor.
    bool ShowAt(int x, int y);

    QListWidget* GetList() const { return m_list; }
    QString GetStatusText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateStatus();
    void Perform();

    CmdProcessor& m_processor;
    bool m_undo = true;
    std::vector<Cmd*> m_cmds;
    QString m_statusFormat;
    QString m_errorFormat;
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    bool m_done = false;
};
