/*
 * Looks a topic up in three places in turn: a maker in m_sources, a ready text in m_overrides,
 * then the loader. The two maps share lower-cased keys, and a name is kept in at most one of them,
 * so the latest SetContent or SetContentSource decides. The public calls hold m_mutex while a
 * maker or the loader runs, so neither may call back into the same provider.
 */
#include "help/core/HelpContentProvider.h"

#include "geo/base/TextConvert.h"
#include "help/core/HelpAddress.h"

#include <utility>

HelpContentProvider::HelpContentProvider(std::wstring homeTopic, ResourceLoader loader)
    : m_homeTopic(std::move(homeTopic)), m_loader(std::move(loader))
{
}

bool HelpContentProvider::GetHomeTopic(std::wstring& topic)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    topic = m_homeTopic;
    return true;
}

bool HelpContentProvider::GetTopic(std::string& text, const std::wstring& topic)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (topic.empty())
        return false;
    const std::wstring name = LowerTopicName(topic);
    const auto source = m_sources.find(name);
    if (source != m_sources.end() && source->second.made == Made::EachTime) {
        std::wstring made;
        if (source->second.make && source->second.make(made)) {
            text = WideToUtf8(made);
            return true;
        }
    } else if (source != m_sources.end()) {
        // The entry is taken out before the maker runs, so a Kept maker gets one try: if it
        // answers false, later calls go straight to the resources.
        const ContentSource make = std::move(source->second.make);
        m_sources.erase(source);
        std::wstring made;
        if (make && make(made))
            m_overrides[name] = WideToUtf8(made);
    }
    const auto found = m_overrides.find(name);
    if (found != m_overrides.end()) {
        text = found->second;
        return true;
    }
    // The loader gets the name as the caller spelled it, not lower-cased.
    return LoadResource(text, topic, 0);
}

bool HelpContentProvider::GetHtmlResource(std::string& text, unsigned id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return LoadResource(text, {}, id);
}

bool HelpContentProvider::SetContent(const std::wstring& topic, const std::wstring& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (topic.empty())
        return false;
    const std::wstring name = LowerTopicName(topic);
    m_sources.erase(name);
    m_overrides[name] = WideToUtf8(text);
    return true;
}

bool HelpContentProvider::SetContentSource(const std::wstring& topic, ContentSource make, Made made)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (topic.empty())
        return false;
    const std::wstring name = LowerTopicName(topic);
    // Without this, a maker that answers false would uncover the older text instead of the
    // resource.
    m_overrides.erase(name);
    m_sources[name] = Source{std::move(make), made};
    return true;
}

// Expects m_mutex to be held; text is left alone on failure.
bool HelpContentProvider::LoadResource(std::string& text, const std::wstring& topic, unsigned htmlId)
{
    std::string bytes;
    if (!m_loader || !m_loader(bytes, topic, htmlId))
        return false;
    if (bytes.size() > 2 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    text = std::move(bytes);
    return true;
}
