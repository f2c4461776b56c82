/*
 * Offers the commands in a combo box and hands back the id stored with the chosen entry. The id
 * given to the constructor is both the starting selection and the initial result, so GetCommand
 * still returns it after Cancel; only accept replaces it.
 */
#include "prefs/input/DlgMenuCmdSelect.h"

#include "prefs/input/CommandList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CDlgMenuCmdSelect::CDlgMenuCmdSelect(QWidget* parent, const std::wstring& title, int command)
    : QDialog(parent), m_command(command)
{
    setWindowTitle(QString::fromStdWString(title));
    setObjectName(QStringLiteral("DlgMenuCmdSelect"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Please select command."), this);
    m_commands = new QComboBox(this);
    m_commands->setAccessibleName(QStringLiteral("Command"));
    label->setBuddy(m_commands);
    layout->addWidget(label);
    layout->addWidget(m_commands);
    // FillCommandList both fills the box and returns the index to select for the command.
    m_commands->setCurrentIndex(FillCommandList(*m_commands, command));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgMenuCmdSelect::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgMenuCmdSelect::reject);
    layout->addWidget(buttons);
    resize(450, sizeHint().height());
}

void CDlgMenuCmdSelect::accept()
{
    // Index -1 means that nothing is selected; its data would read as 0 and overwrite the command
    // passed in.
    if (m_commands->currentIndex() >= 0)
        m_command = m_commands->currentData().toInt();
    QDialog::accept();
}
