#pragma once

#include <QDialog>
#include <string>

class QComboBox;

// Lets the user choose one menu command from the full paths of all commands
// of the main menu ("Edit - Undo"); a command in several menus is listed
// once per menu.
class CDlgMenuCmdSelect : public QDialog {
    Q_OBJECT

public:
    // The title is the caption; the command starts selected (its last entry).
    CDlgMenuCmdSelect(QWidget* parent, const std::wstring& title, int command);

    // After OK: the chosen command.
    int GetCommand() const { return m_command; }
    QComboBox* GetCommands() const { return m_commands; }

    void accept() override;

private:
    int m_command;
    QComboBox* m_commands = nullptr;
};
