/*
 * Routes help requests through two process-wide std::function slots, one for context ids and one
 * for topic names. A setter swaps a slot and hands back what it held, so a caller can put the old
 * handler back later.
 */
#include "controls/core/HelpRequest.h"

#include <utility>

namespace {

HelpDispatcher& Dispatcher()
{
    // Built on the first call, so a setter that runs during another file's static initialisation
    // still finds a constructed slot.
    static HelpDispatcher dispatcher;
    return dispatcher;
}

HelpTopicHandler& TopicHandler()
{
    static HelpTopicHandler handler;
    return handler;
}

}  // namespace

HelpDispatcher SetHelpDispatcher(HelpDispatcher dispatcher)
{
    return std::exchange(Dispatcher(), std::move(dispatcher));
}

HelpTopicHandler SetHelpTopicHandler(HelpTopicHandler handler)
{
    return std::exchange(TopicHandler(), std::move(handler));
}

bool RequestHelp(std::uint32_t contextId, unsigned command)
{
    // A copy: the handler may replace itself while it runs.
    HelpDispatcher dispatcher = Dispatcher();
    return dispatcher ? dispatcher(contextId, command) : false;
}

bool RequestHelpTopic(const std::wstring& topic)
{
    HelpTopicHandler handler = TopicHandler();
    return handler ? handler(topic) : false;
}
