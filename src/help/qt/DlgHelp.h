#pragma once

#include "help/core/HelpHistory.h"
#include "help/core/MarkdownConverter.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class CBrowserCtrl;
class IHelpContentProvider;
class Profile;
class QPlainTextEdit;
class QPushButton;
struct BrowserNotify;

// The help window: one help page at a time, made from a topic's Markdown,
// with a history walked by Back and Forward (also Alt+Left/Right and the
// mouse's side buttons) and Contents for the home topic. Pages address each
// other as "about:" + topic (+ "#" + anchor); links outside the help open in
// the desktop's browser when they are http, https or mailto, and are ignored
// otherwise. Ctrl+Space pressed twice opens a Markdown editor beside the page
// (Convert, Example, Sync). Return never closes it, Esc hides it.
class CDlgHelp : public QDialog {
    Q_OBJECT

public:
    static constexpr const wchar_t* PlacementSection = L"Appearance\\DlgHelp";
    static constexpr const wchar_t* WidthKey = L"Width";
    static constexpr const wchar_t* HeightKey = L"Heigth";
    static constexpr const wchar_t* ExampleTopic = L"HELP_MARKDOWN_EXAMPLE01";
    static constexpr int kDesignWidth = 329;   // dialog units
    static constexpr int kDesignHeight = 174;

    // Opens addresses outside the help; replaced in tests. Returns the one replaced.
    using UrlOpener = std::function<bool(const QString& address)>;
    static UrlOpener SetUrlOpener(UrlOpener opener);

    // The provider must outlive the window; profile (for the size) and owner
    // (for the placement) may be null.
    CDlgHelp(IHelpContentProvider* provider, Profile* profile, QWidget* owner, QWidget* parent = nullptr);
    ~CDlgHelp() override;

    // "about:" + topic: shown now when the view is ready, else once it is.
    // False for an empty name, while not ready, or when it could not be shown.
    bool ShowTopic(const std::wstring& topic);
    // Shows the current page again when it is that topic (without regard to
    // case). False for an empty name.
    bool ReloadIfShown(const std::wstring& topic);
    // Goes to an address; with addToHistory the history records it.
    bool Navigate(const std::wstring& address, bool addToHistory);

    const HelpHistory& GetHistory() const { return m_history; }
    CBrowserCtrl* GetBrowser() const { return m_browser; }
    QPlainTextEdit* GetEditor() const { return m_editor; }
    bool IsEditorShown() const { return m_editorShown; }
    // The topic on view ("" for none, and after Convert).
    std::wstring CurrentTopic() const;

    void OnBack();
    void OnForward();
    void OnContents();
    void OnConvert();
    void OnSync();
    void OnExample();
    void ShowEditor(bool show);

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnNotify(BrowserNotify* info);
    void RestorePlacement();
    void SavePlacement();
    void UpdateButtons();
    bool ShowPage(const std::string* page, const std::wstring& anchor);
    bool ShowMarkdownSource(const std::wstring& topic);
    void ShowError(const std::wstring& text);
    void OpenExternal(const std::wstring& address);

    IHelpContentProvider* m_provider;
    Profile* m_profile;
    QPointer<QWidget> m_owner;
    std::wstring m_homeAddress;
    std::wstring m_pendingAddress;
    CBrowserCtrl* m_browser = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_convert = nullptr;
    QPushButton* m_example = nullptr;
    QPushButton* m_sync = nullptr;
    QPushButton* m_contents = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    HelpHistory m_history;
    MarkdownConverter m_converter;
    bool m_shortcutArmed = false;
    bool m_editorShown = false;
    bool m_placementSaved = false;
};
