#include "dialogs/main/AboutDlg.h"

#include "app/commands/CommandIds.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/HistoryText.h"
#include "controls/qt/WindowServices.h"
#include "geo/base/ProgramInfo.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

CAboutDlg::CAboutDlg(QWidget* owner, Profile* profile, std::function<void(unsigned id)> sendCommand,
                     const std::function<bool(unsigned id)>& commandEnabled)
    : CResizableDialog(owner), m_profile(profile), m_sendCommand(std::move(sendCommand))
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Korvalinde GPS Tour Planner"));
    setWindowModality(Qt::WindowModal);
    m_icon = new QLabel(this);
    m_icon->setGeometry(DialogRectToPixels(this, 7, 7, 21, 20));
    // Without an application icon the style's computer icon stands in, so the label is not left
    // blank.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    m_icon->setPixmap(icon.pixmap(32, 32));
    m_version = new QLabel(this);
    m_version->setGeometry(DialogRectToPixels(this, 36, 8, 180, 9));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copyright = new QLabel(this);
    m_copyright->setGeometry(DialogRectToPixels(this, 36, 20, 180, 9));
    m_copyright->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_contact = new QLabel(QStringLiteral("Contact: support@korvalinde.example"), this);
    m_contact->setGeometry(DialogRectToPixels(this, 36, 32, 180, 9));
    m_contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(DialogRectToPixels(this, 222, 7, 50, 14));
    m_ok->setDefault(true);
    m_eula = new QPushButton(QStringLiteral("EULA"), this);
    m_eula->setGeometry(DialogRectToPixels(this, 222, 24, 50, 14));
    // With auto-default off, this button does not become the default when it gets the focus; OK
    // stays the default button. The same holds for Licensing.
    m_eula->setAutoDefault(false);
    m_licensing = new QPushButton(QStringLiteral("Licensing"), this);
    m_licensing->setGeometry(DialogRectToPixels(this, 222, 41, 50, 14));
    m_licensing->setAutoDefault(false);
    m_history = new QTextEdit(this);
    m_history->setGeometry(DialogRectToPixels(this, 7, 60, 265, 120));
    m_history->setAcceptRichText(false);
    connect(m_ok, &QPushButton::clicked, this, &CAboutDlg::accept);
    // The callback is called without a test here: when it is empty, offered() below leaves both
    // buttons disabled, so no click arrives.
    connect(m_eula, &QPushButton::clicked, this, [this] { m_sendCommand(CmdId::HelpEula); });
    connect(m_licensing, &QPushButton::clicked, this, [this] { m_sendCommand(CmdId::HelpLicensing); });
    // Tests the member, because the sendCommand parameter has already been moved from. With a
    // callback and no commandEnabled the answer is true; with a commandEnabled that returns false,
    // or with no callback, it is false.
    auto offered = [&](unsigned id) {
        return static_cast<bool>(m_sendCommand) && (!commandEnabled || commandEnabled(id));
    };
    m_eula->setEnabled(offered(CmdId::HelpEula));
    m_licensing->setEnabled(offered(CmdId::HelpLicensing));
    // The designed size leaves a margin of 7 units: the history ends at 7 + 265 = 272 across and
    // 60 + 120 = 180 down, against 279 and 187.
    resize(DialogSizeToPixels(this, 279, 187));
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // The anchors are set while the controls still stand at their designed places, and before
    // state saving is turned on below.
    AnchorControl(m_ok, AnchorTopRight);
    AnchorControl(m_eula, AnchorTopRight);
    AnchorControl(m_licensing, AnchorTopRight);
    AnchorControl(m_version, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_copyright, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_history, AnchorTopLeft, AnchorBottomRight);
    if (m_profile != nullptr)
        EnableStateSaving(*m_profile, L"Appearance\\DlgAbout", true);
    // Only the size is kept: the box always opens over its owner.
    CenterWindowOnOwner(this);

    std::wstring version;
    std::wstring copyright;
    // The null arguments are the parts of the version data that the box does not show.
    ReadVersionInfo(version, nullptr, nullptr, &copyright, nullptr);
    m_version->setText(ToQString(version));
    m_copyright->setText(ToQString(copyright));

    std::wstring history;
    LoadHistoryText(history);
    // Fixed pitch and no wrapping keep the columns of the history aligned; long lines scroll
    // sideways instead.
    m_history->setFont(FixedPitchSystemFont());
    m_history->setLineWrapMode(QTextEdit::NoWrap);
    m_history->setPlainText(ToQString(history));
    m_history->setReadOnly(true);
    m_ok->setFocus(Qt::OtherFocusReason);
    return false;
}
