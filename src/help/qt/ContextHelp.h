#pragma once

#include <QObject>
#include <cstdint>

// Installed on the application by the program: F1 in a dialog asks for the
// help of that dialog (kHelpContextIdProperty of the focus widget or its
// parents, RequestHelp), and a dialog shown modally over another window is
// modal to that window only, so that the help window stays usable while it
// is open.
class CContextHelp : public QObject {
    Q_OBJECT

public:
    explicit CContextHelp(QObject* parent = nullptr);
    ~CContextHelp() override;

    // The context id asked for by F1 with that widget focused; 0 when no
    // widget up to its window has one.
    static std::uint32_t FindContextId(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
