#include "platform/core/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// A nice value of a background thread: its share of a core shrinks to about
// a tenth when the window's thread wants the core too.
constexpr int BackgroundNice = 10;

} // namespace

void LowerThreadPriority()
{
    // On Linux a nice value belongs to the thread named by its id.
    const auto thread = static_cast<id_t>(gettid());
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now < BackgroundNice)
        setpriority(PRIO_PROCESS, thread, BackgroundNice);
}
