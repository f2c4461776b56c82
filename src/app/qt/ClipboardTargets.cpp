/*
 * Asks the X11 clipboard owner on a worker thread which targets it offers and brings the answer
 * back to the thread of the object. Refresh raises the generation, stores it for the worker under
 * the mutex and wakes it; the worker runs AskTargets and queues Deliver on m_context, so the
 * owning thread needs a running event loop. Deliver compares generations and drops an answer that
 * a later Refresh has overtaken. The worker can sleep in two places, which is why there are two
 * signals: the condition variable between questions, and a pipe that AskTargets polls beside the X
 * connection.
 */
#include "app/qt/ClipboardTargets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t Intern(xcb_connection_t* connection, const char* name)
{
    // The 0 for only_if_exists makes the server create a missing atom, so XCB_NONE here means that
    // the request failed. Replies of xcb are allocated with malloc and belong to the caller, hence
    // the free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr)
        return XCB_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The names of the atoms in the property (format 32), which is deleted.
QStringList ReadAtomNames(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    QStringList names;
    // The length limit counts 32-bit units: at most 4096 atoms (16384 bytes) are read, and names
    // beyond that are not seen.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (reply == nullptr)
        return names;
    std::vector<xcb_atom_t> atoms;
    if (reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes, so 12 bytes are 3 atoms. They are copied because the values lie
        // inside the reply, which is freed next.
        const int count = xcb_get_property_value_length(reply) / 4;
        atoms.assign(values, values + count);
    }
    std::free(reply);
    // All name requests are sent before the first reply is awaited, which costs about one round
    // trip instead of one per atom. An atom whose name cannot be had is left out.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (const xcb_atom_t atom : atoms)
        cookies.push_back(xcb_get_atom_name(connection, atom));
    for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
        if (xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(connection, cookie, nullptr)) {
            names.append(QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)));
            std::free(name);
        }
    }
    return names;
}

// Asks the owner of the clipboard for its targets over a connection of its
// own. False when a byte on the wake descriptor interrupted the wait; true
// with the targets otherwise (none when there is no owner, no display or
// the owner refused).
bool AskTargets(int wakeFd, QStringList& targets)
{
    targets.clear();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // Disconnects on every return path. xcb_connect returns an object even when it fails, and that
    // one has to be released too. Disconnecting also makes the server destroy the window created
    // below.
    struct Closer {
        xcb_connection_t* connection;
        ~Closer() { xcb_disconnect(connection); }
    } closer{connection};
    if (xcb_connection_has_error(connection) != 0)
        return true;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the screen that the display name selected; rem reaches 0 when the server has fewer
    // screens.
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    if (screen.rem <= 0)
        return true;
    const xcb_atom_t clipboard = Intern(connection, "CLIPBOARD");
    const xcb_atom_t targetsAtom = Intern(connection, "TARGETS");
    const xcb_atom_t property = Intern(connection, "KV_CLIPBOARD_TARGETS");
    if (clipboard == XCB_NONE || targetsAtom == XCB_NONE || property == XCB_NONE)
        return true;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    if (!owned)
        return true;

    // The answer to a selection request is an event sent to a window, so an unmapped 1x1
    // input-only window serves as the requestor.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen.data->root_visual, 0, nullptr);
    xcb_convert_selection(connection, window, clipboard, targetsAtom, property, XCB_CURRENT_TIME);
    // Requests are buffered in the client. Without the flush the poll below could wait for the
    // answer to a question that was never sent.
    xcb_flush(connection);
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        // Queued events are taken before polling, since xcb may already have read them from the
        // socket, where poll would no longer report them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks an event sent by another client, as an owner's answer is: 159 &
            // 0x7F gives 31, XCB_SELECTION_NOTIFY.
            const bool notify = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
            const xcb_atom_t answered =
                notify ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property : XCB_NONE;
            std::free(event);
            if (notify) {
                if (answered != XCB_NONE)
                    targets = ReadAtomNames(connection, window, answered);
                return true;
            }
        }
        if (xcb_connection_has_error(connection) != 0)
            return true;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // There is no timeout; a signal (EINTR) only leads to another round.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return true;
        // A wake byte wins over an answer that arrives in the same poll; that answer is not read.
        if ((fds[1].revents & POLLIN) != 0)
            return false;
    }
}

} // namespace

// The mutex guards requested and quit, which both threads use; the pipe is used without it.
struct ClipboardTargets::Worker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    unsigned requested = 0; // the generation asked for
    bool quit = false;
    int pipe[2] = {-1, -1}; // a byte interrupts a question waiting for its answer

    // Both ends of the pipe are non-blocking, so a full pipe cannot stall the caller; the bytes
    // already in it keep the read end readable.
    void Interrupt() const
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], &byte, 1);
    }

    void Run(const std::function<void(unsigned, const QStringList&)>& deliver)
    {
        unsigned served = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The condition compares numbers, so requests made while the worker was busy
                // merge: with served 3 and requested 5, only 5 is asked. The lock is released
                // before asking, so Refresh does not wait for a clipboard owner.
                wake.wait(lock, [&] { return quit || requested != served; });
                if (quit)
                    return;
                served = requested;
            }
            char buffer[64];
            while (::read(pipe[0], buffer, sizeof buffer) > 0) {
            }
            QStringList targets;
            if (AskTargets(pipe[0], targets))
                deliver(served, targets);
        }
    }
};

ClipboardTargets::ClipboardTargets()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto worker = std::make_unique<Worker>();
    if (::pipe2(worker->pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    // Stored before the thread starts, because the thread reaches the worker through m_worker.
    m_worker = std::move(worker);
    m_worker->thread = std::thread([this] {
        m_worker->Run([this](unsigned generation, const QStringList& targets) {
            // Runs on the worker thread and only queues the call; Deliver then runs on the thread
            // of m_context, so m_targets and m_generation need no lock.
            QMetaObject::invokeMethod(
                &m_context, [this, generation, targets] { Deliver(generation, targets); }, Qt::QueuedConnection);
        });
    });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &m_context, [this] { Refresh(); });
    Refresh();
}

ClipboardTargets::~ClipboardTargets()
{
    if (m_worker == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->quit = true;
    }
    m_worker->wake.notify_one();
    m_worker->Interrupt();
    // The join comes before the descriptors are closed and m_context is destroyed, because the
    // worker uses both.
    m_worker->thread.join();
    ::close(m_worker->pipe[0]);
    ::close(m_worker->pipe[1]);
}

void ClipboardTargets::Refresh()
{
    if (m_worker == nullptr)
        return;
    // The old targets go at once, so what a former owner offered is not reported for the new one.
    ++m_generation;
    m_targets.clear();
    m_answered = false;
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->requested = m_generation;
    }
    m_worker->wake.notify_one();
    m_worker->Interrupt();
}

void ClipboardTargets::Deliver(unsigned generation, const QStringList& targets)
{
    // If answer 4 is still queued when Refresh raises the generation to 5, it is dropped here and
    // IsAnswered stays false until 5 arrives.
    if (generation != m_generation)
        return; // a later question is open
    m_targets = targets;
    // Set before the handler runs, so the handler already sees the new state. An owner that
    // refused also counts as answered, with an empty list.
    m_answered = true;
    if (onAnswer)
        onAnswer();
}
