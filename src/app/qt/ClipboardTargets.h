#pragma once

#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What the owner of the X11 clipboard offers (its TARGETS), asked on a
// thread of its own over a connection of its own, so that an owner that
// never answers cannot hold up the window thread. On X11, asking through
// QClipboard waits on the window thread for the owner's answer (seconds
// per question when the owner hangs).
//
//   ClipboardTargets targets;              // only on the xcb platform
//   if (targets.IsActive()) targets.Refresh();   // after every change notice
//   ... targets.GetTargets()               // the last answer
//
// Everything but the worker runs on the thread that made the object.
class ClipboardTargets {
public:
    // Starts the worker when the application shows its windows on an X
    // server (platform "xcb"); inactive otherwise.
    ClipboardTargets();
    ClipboardTargets(const ClipboardTargets&) = delete;
    ClipboardTargets& operator=(const ClipboardTargets&) = delete;
    // Ends the worker; a question still open is given up.
    ~ClipboardTargets();

    bool IsActive() const { return m_worker != nullptr; }

    // Asks the owner anew. Until the answer arrives (and for good when the
    // owner never answers) the targets are empty. A question still open is
    // given up.
    void Refresh();

    // The target names of the last answer ("UTF8_STRING", MIME types, ...).
    const QStringList& GetTargets() const { return m_targets; }
    // Whether the answer to the last Refresh arrived.
    bool IsAnswered() const { return m_answered; }

    // Called on the owning thread when an answer arrived.
    std::function<void()> onAnswer;

private:
    struct Worker;
    void Deliver(unsigned generation, const QStringList& targets);

    QObject m_context; // receives the worker's answers on the owning thread
    std::unique_ptr<Worker> m_worker;
    unsigned m_generation = 0;
    QStringList m_targets;
    bool m_answered = false;
};
