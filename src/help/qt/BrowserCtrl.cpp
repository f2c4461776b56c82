/*
 * Shows HTML handed over from memory and turns link clicks, Navigate calls and back or forward
 * input into notify signals whose receiver answers before Send returns. m_state gates the traffic:
 * the view begins in Starting, a queued timer makes it Ready, and ShowHtml and BeforeNavigate
 * leave Ready only while they work. Pages are refused until the view has started, and new
 * navigations whenever it is not idle.
 */
#include "help/qt/BrowserCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

CBrowserCtrl::CBrowserCtrl(QWidget* parent) : QTextBrowser(parent)
{
    // Left on, QTextBrowser would load a clicked link itself; off, it still emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setAcceptDrops(false);
    setFrameShape(QFrame::StyledPanel);
    connect(this, &QTextBrowser::anchorClicked, this, &CBrowserCtrl::OnLinkClicked);
    m_state = Starting;
    // Ready once the parent had the chance to connect.
    QTimer::singleShot(0, this, &CBrowserCtrl::OnBrowserReady);
}

void CBrowserCtrl::OnBrowserReady()
{
    if (m_state != Starting)
        return;
    // Set before the notification, as a receiver may call Navigate from inside it and Navigate
    // refuses any other state.
    m_state = Ready;
    Send(BrowserNotify::Ready);
}

int CBrowserCtrl::Send(int code, const QString& address)
{
    // Lives on the stack, so receivers must be connected directly and must not keep the pointer.
    // With no receiver the result stays 0, which means not cancelled and not consumed.
    BrowserNotify info;
    info.code = code;
    info.address = address;
    emit notify(&info);
    return info.result;
}

// "TOPIC#part" becomes "about:TOPIC#part", "#part" becomes "about:blank#part", and a link with a
// scheme stays as it is.
QString CBrowserCtrl::AddressOfLink(const QUrl& link)
{
    if (!link.scheme().isEmpty())
        return link.toString();
    const QString text = link.toString();
    if (text.startsWith(QLatin1Char('#')))
        return QStringLiteral("about:blank") + text;
    return QStringLiteral("about:") + text;
}

void CBrowserCtrl::OnLinkClicked(const QUrl& link)
{
    BeforeNavigate(AddressOfLink(link));
}

void CBrowserCtrl::BeforeNavigate(const QString& address)
{
    // Links clicked while a page is being set are dropped without a word.
    if (m_state != Ready)
        return;
    // The receiver may call ShowHtml in here; that ends in Ready again, so the state alone does
    // not tell whether a page was set.
    const bool cancel = Send(BrowserNotify::BeforeNavigate, address) != 0;
    if (cancel || m_state != Ready)
        return;
    // Nothing is loaded from outside; a navigation let pass ends at once.
    m_state = Following;
    Send(BrowserNotify::DocumentComplete, address);
    m_state = Ready;
}

bool CBrowserCtrl::Navigate(const QString& address)
{
    if (m_state != Ready)
        return false;
    // True means only that the navigation was announced; a cancelled one returns true as well.
    BeforeNavigate(address);
    return true;
}

bool CBrowserCtrl::ShowHtml(const char* page, const QString& anchor)
{
    if (m_state <= Starting)
        return false;
    // While the page is being set, Navigate and link clicks find the view not Ready and do
    // nothing.
    m_state = LoadingPage;
    setHtml(page != nullptr ? QString::fromUtf8(page) : QString());
    if (!anchor.isEmpty())
        ScrollToAnchor(anchor);
    else
        verticalScrollBar()->setValue(0);
    m_state = Ready;
    return true;
}

// Walks the whole page for an exact match and keeps the first name that differs only in case. For
// "setup" on a page with "Setup" and later "setup" the answer is "setup"; with "Setup" alone it is
// "Setup".
QString CBrowserCtrl::FindAnchor(const QString& id) const
{
    if (id.isEmpty())
        return {};
    // Heading ids keep the heading's capitals; links are written in small
    // letters. An exact match wins.
    QString nearMatch;
    const auto look = [&](const QStringList& names) {
        for (const QString& name : names) {
            if (name == id)
                return true;
            if (nearMatch.isEmpty() && name.compare(id, Qt::CaseInsensitive) == 0)
                nearMatch = name;
        }
        return false;
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (look(block.charFormat().anchorNames()))
            return id;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (look(it.fragment().charFormat().anchorNames()))
                return id;
        }
    }
    return nearMatch;
}

bool CBrowserCtrl::HasAnchor(const QString& id) const
{
    return !FindAnchor(id).isEmpty();
}

bool CBrowserCtrl::ScrollToAnchor(const QString& id)
{
    const QString name = FindAnchor(id);
    if (name.isEmpty())
        return false;
    // Qt compares names exactly, so it gets the page's own spelling instead of the id asked for.
    scrollToAnchor(name);
    return true;
}

QVariant CBrowserCtrl::loadResource(int type, const QUrl& name)
{
    // Pictures come inside the page as data addresses; nothing is read from
    // files or the network.
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
        // Fully encoded, so that the percent escapes are still there to be decoded once, below.
        const QString text = name.toString(QUrl::FullyEncoded);
        const int comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            return QVariant(QByteArray());
        // Skips the 5 characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21,
        // so the header is the 16 characters "image/png;base64".
        const QString header = text.mid(5, comma - 5);
        const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1).toLatin1());
        if (header.endsWith(QLatin1String(";base64")))
            return QByteArray::fromBase64(payload);
        return payload;
    }
    // Not null: the document would read local files itself.
    return QVariant(QByteArray());
}

void CBrowserCtrl::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // A held key steps once; its repeats are swallowed so that QTextBrowser does not act on
        // them.
        if (!event->isAutoRepeat()) {
            const int code = event->key() == Qt::Key_Left ? BrowserNotify::GoBack : BrowserNotify::GoForward;
            if (Send(code) != 0) {
                event->accept();
                return;
            }
        } else {
            event->accept();
            return;
        }
    }
    QTextBrowser::keyPressEvent(event);
}

void CBrowserCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        const int code = event->button() == Qt::BackButton ? BrowserNotify::GoBack : BrowserNotify::GoForward;
        // When the receiver does not consume it, the release goes on to QTextBrowser.
        if (Send(code) != 0) {
            event->accept();
            return;
        }
    }
    QTextBrowser::mouseReleaseEvent(event);
}
