/*
 * Turns help addresses into pages: Navigate splits an address, fetches the topic's Markdown from
 * the provider, converts it and hands the HTML to the browser control, then records it in the
 * history. Links, Contents, Back, Forward and the first page all end up there; only OnConvert
 * shows a page without it. The history also tells which topic is current, so entries are added
 * only after a page or anchor was really shown. Requests made before the control is ready wait in
 * m_pendingAddress.
 */
#include "help/qt/DlgHelp.h"

#include "app/profile/Profile.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "geo/base/TextConvert.h"
#include "help/core/HelpAddress.h"
#include "help/core/IHelpContentProvider.h"
#include "help/qt/BrowserCtrl.h"
#include "platform/core/WebAddress.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {

// One opener shared by all help windows, created on first use.
CDlgHelp::UrlOpener& Opener()
{
    static CDlgHelp::UrlOpener opener = [](const QString& address) {
        return QDesktopServices::openUrl(QUrl(address));
    };
    return opener;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a QDialog a push button is an auto-default one, and Return would press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CDlgHelp::UrlOpener CDlgHelp::SetUrlOpener(UrlOpener opener)
{
    // Hands back the previous opener so that the caller can restore it. An empty one makes
    // OpenExternal open nothing.
    return std::exchange(Opener(), std::move(opener));
}

CDlgHelp::CDlgHelp(IHelpContentProvider* provider, Profile* profile, QWidget* owner, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_provider(provider), m_profile(profile), m_owner(owner)
{
    setWindowTitle(QStringLiteral("Korvalinde Help"));
    setObjectName(QStringLiteral("DlgHelp"));
    setWindowIcon(QIcon(QStringLiteral(":/png/303.png")));
    setModal(false);

    std::wstring home;
    // Without a provider, or without a home topic, the window starts on an empty page and Contents
    // leads there too.
    if (m_provider != nullptr && m_provider->GetHomeTopic(home) && !home.empty())
        m_homeAddress = L"about:" + home;
    else
        m_homeAddress = L"about:blank";
    m_pendingAddress = m_homeAddress;

    m_browser = new CBrowserCtrl(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setFont(FixedPitchSystemFont());
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setTabChangesFocus(false);
    m_editor->hide();

    m_convert = MakeButton(this, "convert", QStringLiteral("Co&nvert"));
    m_example = MakeButton(this, "example", QStringLiteral("&Example"));
    m_sync = MakeButton(this, "sync", QStringLiteral("&Sync"));
    m_contents = MakeButton(this, "contents", QStringLiteral("C&ontents"));
    m_back = MakeButton(this, "back", QStringLiteral("&Back"));
    m_forward = MakeButton(this, "forward", QStringLiteral("&Forward"));
    for (QPushButton* hidden : {m_convert, m_example, m_sync})
        hidden->hide();
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    // The editor takes the left half beside the page while it is shown.
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(m_editor, 1);
    pages->addWidget(m_browser, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_convert);
    buttons->addWidget(m_example);
    buttons->addStretch(1);
    buttons->addWidget(m_sync);
    buttons->addStretch(1);
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);

    // Early enough although the control already exists: its Ready notification waits for the event
    // loop.
    connect(m_browser, &CBrowserCtrl::notify, this, &CDlgHelp::OnNotify);
    connect(m_back, &QPushButton::clicked, this, &CDlgHelp::OnBack);
    connect(m_forward, &QPushButton::clicked, this, &CDlgHelp::OnForward);
    connect(m_contents, &QPushButton::clicked, this, &CDlgHelp::OnContents);
    connect(m_convert, &QPushButton::clicked, this, &CDlgHelp::OnConvert);
    connect(m_sync, &QPushButton::clicked, this, &CDlgHelp::OnSync);
    connect(m_example, &QPushButton::clicked, this, &CDlgHelp::OnExample);

    if (m_browser->GetState() == CBrowserCtrl::NoBrowser) {
        ShowError(L"Unable to create help browser.");
        return;
    }
    RestorePlacement();
    m_browser->SetRegisterAsDropTarget(false);
    if (m_provider != nullptr) {
        // Template and style sheet are set here, ahead of the first conversion, which comes with
        // Ready. One that the provider does not have is left as the converter has it.
        std::string text;
        if (m_provider->GetHtmlResource(text, IHelpContentProvider::kPageTemplateId))
            m_converter.SetTemplate(text);
        if (m_provider->GetHtmlResource(text, IHelpContentProvider::kStyleSheetId))
            m_converter.SetStyleSheet(text);
    }
    // Keys typed anywhere in this window pass here first (the editor toggle,
    // Alt+Left/Right).
    qApp->installEventFilter(this);
}

CDlgHelp::~CDlgHelp()
{
    // Taken out first, so that no key event reaches a window that is being torn down.
    qApp->removeEventFilter(this);
    SavePlacement();
}

// Only the size is remembered; the position is worked out anew each time. The designed size is the
// lower limit: with 600 pixels designed, a stored width of 500 gives 600 and one of 800 stays 800.
void CDlgHelp::RestorePlacement()
{
    const QSize designed = DialogSizeToPixels(this, kDesignWidth, kDesignHeight);
    setMinimumSize(designed);
    int width = designed.width();
    int height = designed.height();
    if (m_profile != nullptr) {
        width = std::max(designed.width(), ProfileGetInt(*m_profile, PlacementSection, WidthKey, width));
        height = std::max(designed.height(), ProfileGetInt(*m_profile, PlacementSection, HeightKey, height));
    }
    Rect rect{0, 0, width, height};
    // A minimized owner is no guide to where the user is looking, so the monitor is then chosen by
    // the rectangle at the origin, as it is without an owner.
    const CMonitor monitor = m_owner != nullptr && !m_owner->isMinimized() ? CMonitor::FromWindow(m_owner)
                                                                          : CMonitor::FromRect(rect);
    monitor.CenterRect(rect, false);
    monitor.ClipRect(rect, false);
    resize(rect.Width(), rect.Height());
    move(rect.left, rect.top);
}

void CDlgHelp::SavePlacement()
{
    // Called on closing and again by the destructor; the first call does the writing.
    if (m_placementSaved || m_profile == nullptr)
        return;
    m_placementSaved = true;
    // For a maximized or minimized window this is the size it would return to, so the full screen
    // size is not stored as the normal one.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (!normal.isValid())
        return;
    ProfileWriteInt(*m_profile, PlacementSection, WidthKey, normal.width());
    ProfileWriteInt(*m_profile, PlacementSection, HeightKey, normal.height());
}

void CDlgHelp::UpdateButtons()
{
    m_contents->setEnabled(!m_homeAddress.empty());
    m_back->setEnabled(m_history.CanGoBack());
    m_forward->setEnabled(m_history.CanGoForward());
}

// Read from the history, not from the page on view: a page shown without being recorded does not
// change the answer, and after OnConvert has cleared the history it is empty.
std::wstring CDlgHelp::CurrentTopic() const
{
    std::wstring topic;
    std::wstring anchor;
    if (!ParseAboutUrl(m_history.Current(), topic, anchor))
        return {};
    return topic;
}

bool CDlgHelp::ShowTopic(const std::wstring& topic)
{
    if (topic.empty())
        return false;
    const std::wstring address = L"about:" + topic;
    if (m_browser->GetState() >= CBrowserCtrl::Ready) {
        if (Navigate(address, true)) {
            UpdateButtons();
            return true;
        }
        return false;
    }
    // Only the last request before Ready survives; it replaces the home address or an earlier
    // topic, and OnNotify opens it.
    m_pendingAddress = address;
    return false;
}

bool CDlgHelp::ReloadIfShown(const std::wstring& topic)
{
    if (topic.empty())
        return false;
    const std::wstring current = CurrentTopic();
    // Goes to the history's own address, so that its anchor is scrolled to again, and adds no
    // entry. The result is true even when another topic is on view.
    if (!current.empty() && LowerTopicName(current) == LowerTopicName(topic))
        Navigate(m_history.Current(), false);
    return true;
}

// Returns true only when a new page was set. An address that is not an "about:" one goes to the
// desktop, one with a topic is converted and shown, one with only an anchor scrolls the present
// page, and one with neither shows an empty page.
bool CDlgHelp::Navigate(const std::wstring& address, bool addToHistory)
{
    std::wstring topic;
    std::wstring anchor;
    if (!ParseAboutUrl(address, topic, anchor)) {
        OpenExternal(address);
        return false;
    }
    if (!topic.empty()) {
        std::string markdown;
        // For an unknown topic the present page and the history stay as they are.
        if (m_provider == nullptr || !m_provider->GetTopic(markdown, topic))
            return false;
        std::string page;
        m_converter.ConvertToHtml(page, markdown);
        // Shown before it is recorded, so that a page that failed leaves no entry behind.
        if (!ShowPage(&page, anchor))
            return false;
        if (addToHistory && m_history.AddTopic(topic, anchor))
            UpdateButtons();
        return true;
    }
    if (!anchor.empty()) {
        // An in-page link: the page stays, only the view moves.
        if (m_browser->ScrollToAnchor(ToQString(anchor)) && addToHistory) {
            // The address names no topic here, so the entry takes the current one: on topic A,
            // "about:blank#part" is recorded as A with "part", and Back can return to it. A
            // converted editor text has no topic, so its jumps are not recorded.
            const std::wstring current = CurrentTopic();
            if (!current.empty() && m_history.AddTopic(current, anchor))
                UpdateButtons();
        }
        return false;
    }
    if (!ShowPage(nullptr, {}))
        return false;
    if (addToHistory && m_history.AddUrl(address))
        UpdateButtons();
    return true;
}

// A null page shows an empty one. The text is passed as a C string, so it ends at its first zero
// byte.
bool CDlgHelp::ShowPage(const std::string* page, const std::wstring& anchor)
{
    if (!m_browser->ShowHtml(page != nullptr ? page->c_str() : nullptr, ToQString(anchor))) {
        ShowError(L"Unable to show help content.");
        return false;
    }
    return true;
}

void CDlgHelp::ShowError(const std::wstring& text)
{
    ShowMessageBox(this, L"Internal Error: " + text, FromQString(windowTitle()), MessageIcon::Warning,
                   MessageButtons::Ok);
}

void CDlgHelp::OpenExternal(const std::wstring& address)
{
    // Pages carry text from map files and the editor converts anything
    // typed: only web and mail addresses leave the help, never files or
    // programs.
    if (!IsWebAddress(address))
        return;
    // A copy, so that the function being run stays alive even if it calls SetUrlOpener.
    const UrlOpener opener = Opener();
    if (opener)
        opener(ToQString(address));
}

void CDlgHelp::OnNotify(BrowserNotify* info)
{
    switch (info->code) {
    case BrowserNotify::Ready:
        // Comes back here as BeforeNavigate, so the first page is loaded and recorded like a
        // clicked link.
        m_browser->Navigate(ToQString(m_pendingAddress));
        break;
    case BrowserNotify::BeforeNavigate:
        Navigate(FromQString(info->address), true);
        // Navigate has already done the work, so the control is told to cancel in every case, even
        // when nothing could be shown.
        info->result = 1;
        break;
    case BrowserNotify::GoBack:
        OnBack();
        // Consumed even at the end of the history, so that QTextBrowser's own handling does not
        // run.
        info->result = 1;
        break;
    case BrowserNotify::GoForward:
        OnForward();
        info->result = 1;
        break;
    default:
        break;
    }
}

void CDlgHelp::OnBack()
{
    // Back moves the position first, so Current is already the target. Recording it would add an
    // entry for a mere step through the history.
    if (m_history.Back())
        Navigate(m_history.Current(), false);
    UpdateButtons();
}

void CDlgHelp::OnForward()
{
    if (m_history.Forward())
        Navigate(m_history.Current(), false);
    UpdateButtons();
}

void CDlgHelp::OnContents()
{
    if (m_browser->GetState() <= CBrowserCtrl::Starting) {
        // Replaces a topic still waiting from ShowTopic; OnNotify opens the home page once the
        // control is ready.
        m_pendingAddress = m_homeAddress;
        return;
    }
    if (Navigate(m_homeAddress, true))
        UpdateButtons();
}

void CDlgHelp::OnExample()
{
    // Fills the editor only; the page changes when Convert is pressed.
    ShowMarkdownSource(ExampleTopic);
}

void CDlgHelp::OnSync()
{
    // Empty after Convert, as the history was cleared, and then the editor keeps its text.
    const std::wstring topic = CurrentTopic();
    if (!topic.empty())
        ShowMarkdownSource(topic);
}

void CDlgHelp::OnConvert()
{
    const std::string markdown = m_editor->toPlainText().toStdString();
    std::string page;
    m_converter.ConvertToHtml(page, markdown);
    if (ShowPage(&page, {})) {
        // The converted text belongs to no topic and could not be fetched again by Back, so the
        // history starts afresh. It is kept when the page could not be shown.
        m_history.Clear();
        UpdateButtons();
    }
}

bool CDlgHelp::ShowMarkdownSource(const std::wstring& topic)
{
    std::string markdown;
    // Fetched before the editor is touched, so a missing topic does not wipe what was typed.
    if (m_provider == nullptr || !m_provider->GetTopic(markdown, topic))
        return false;
    m_editor->setPlainText(QString::fromUtf8(markdown.data(), static_cast<qsizetype>(markdown.size())));
    m_editor->repaint();
    return true;
}

void CDlgHelp::ShowEditor(bool show)
{
    // Compares with its own flag, as isVisible is also false for an editor that is switched on
    // while the whole window is hidden.
    if (show == m_editorShown)
        return;
    m_editor->setVisible(show);
    for (QPushButton* button : {m_convert, m_sync, m_example})
        button->setVisible(show);
    m_editorShown = show;
}

// Installed on the application, so it sees the events of other windows too and passes on whatever
// is not a key press on a widget of this one.
bool CDlgHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
        // The first Ctrl+Space arms, the second toggles the editor. Any other key press in this
        // window disarms, and pressing Ctrl anew is one, so Ctrl has to stay down between the two.
        if (!m_shortcutArmed) {
            m_shortcutArmed = true;
        } else {
            m_shortcutArmed = false;
            ShowEditor(!m_editorShown);
        }
        return true;
    }
    m_shortcutArmed = false;
    // Alt+Left/Right walk the history from every control (buttons would
    // take arrows to move the focus); the key ends here, so it acts once. The
    // page view reports them itself.
    const bool inBrowser = widget == m_browser || widget->parentWidget() == m_browser;
    if (!inBrowser && (key->modifiers() & Qt::AltModifier) &&
        (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        // A held key takes one step; its repeats are still swallowed below so that they do not
        // move the focus.
        if (!key->isAutoRepeat()) {
            if (key->key() == Qt::Key_Left)
                OnBack();
            else
                OnForward();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgHelp::accept()
{
    // Return never closes the help.
}

void CDlgHelp::reject()
{
    // Esc hides; the window, its page and its history stay.
    hide();
}

// Does not call QDialog's version, which would go through reject. Hiding with Esc does not come
// here, so the size of a window that was only hidden is saved by the destructor.
void CDlgHelp::closeEvent(QCloseEvent* event)
{
    SavePlacement();
    event->accept();
}
