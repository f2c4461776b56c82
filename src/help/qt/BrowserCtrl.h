#pragma once

#include <QTextBrowser>
#include <QString>

// One notification of the page view to its parent; the parent answers
// through result (non-zero cancels a navigation or consumes an input).
struct BrowserNotify {
    enum Code : int {
        Ready = 0,            // the view can take pages
        BeforeNavigate = 1,   // address: where a link or Navigate wants to go
        DocumentComplete = 2, // address: a navigation the parent let pass is done
        GoBack = 11,          // Alt+Left or the mouse's back button
        GoForward = 12,       // Alt+Right or the mouse's forward button
    };
    int code = Ready;
    QString address;
    int result = 0;
};

// The help window's page view: shows HTML pages handed over from memory and
// never follows a link itself; every link becomes a BeforeNavigate
// notification, with relative and in-page links as "about:" addresses
// (the page's base address is "about:blank"). Loads nothing but data:
// pictures and accepts no drops.
class CBrowserCtrl : public QTextBrowser {
    Q_OBJECT

public:
    enum State : int {
        NoBrowser = 0,    // not usable
        Starting = 1,     // becoming ready (the Ready notification is queued)
        Ready = 2,        // idle
        LoadingPage = 3,  // a page from ShowHtml is being set
        Following = 4,    // a navigation the parent let pass
    };

    explicit CBrowserCtrl(QWidget* parent = nullptr);

    int GetState() const { return m_state; }
    // Only when ready: the navigation is announced (BeforeNavigate) and, when
    // not cancelled, followed. False in any other state.
    bool Navigate(const QString& address);
    // Shows a page (UTF-8; null shows an empty page) and scrolls to the
    // anchor once it is set. False before the view is ready.
    bool ShowHtml(const char* page, const QString& anchor = {});
    // Scrolls the element with that id (or anchor name) to the top; false
    // for an empty id or when the page has none.
    bool ScrollToAnchor(const QString& id);
    // Whether the page has an element with that id (small and capital
    // letters alike when no name matches exactly).
    bool HasAnchor(const QString& id) const;
    // The page's name of that anchor; empty when it has none.
    QString FindAnchor(const QString& id) const;
    void SetRegisterAsDropTarget(bool accept) { setAcceptDrops(accept); }

    // The address a link of a page stands for.
    static QString AddressOfLink(const QUrl& link);

signals:
    // Sent synchronously; the receiver may set result.
    void notify(BrowserNotify* info);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnBrowserReady();
    void OnLinkClicked(const QUrl& link);
    void BeforeNavigate(const QString& address);
    int Send(int code, const QString& address = {});

    int m_state = NoBrowser;
};
