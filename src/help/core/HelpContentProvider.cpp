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
    const auto found = m_overrides.find(LowerTopicName(topic));
    if (found != m_overrides.end()) {
        text = found->second;
        return true;
    }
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
    m_overrides[LowerTopicName(topic)] = WideToUtf8(text);
    return true;
}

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
