#pragma once

// Acts on a modal dialog from inside its own event loop, for every Qt test
// that drives code which runs a dialog with exec().

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;

namespace qttest {

// Watches for the next modal dialog that is shown (with the given object
// name, when one is given) and runs the action once on it. The action runs
// from the dialog's own event loop, after every event posted while the
// dialog set itself up and showed: it sees the dialog as the user would.
// Nothing is polled and no clock is read. Destroying the object ends the
// watch; an action that has not run yet then never runs.
class WhenModalShown : public QObject {
public:
    // What happens to the dialog once the action returns.
    enum class Then {
        Leave,  // the code under test or the action ends it
        Reject, // rejected when still shown, so that a failing test cannot hang
    };

    using Action = std::function<void(QDialog*)>;

    explicit WhenModalShown(Action action, Then then = Then::Leave, QString objectName = QString());
    ~WhenModalShown() override;

    // True once the action has run.
    bool Done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run(const QPointer<QDialog>& dialog);

    Action m_action;
    Then m_then;
    QString m_objectName;
    bool m_seen = false;
    bool m_done = false;
};

} // namespace qttest
