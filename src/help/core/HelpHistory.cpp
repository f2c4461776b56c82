/*
 * Keeps two lists that meet at the current page: Back and Forward move one address across, and
 * AddUrl starts a new branch by dropping the forward list.
 */
#include "help/core/HelpHistory.h"

bool HelpHistory::AddTopic(const std::wstring& topic, const std::wstring& anchor)
{
    std::wstring address = L"about:" + topic;
    if (!anchor.empty())
        address += L"#" + anchor;
    return AddUrl(address);
}

bool HelpHistory::AddUrl(const std::wstring& address)
{
    if (address.empty())
        return false;
    m_forward.clear();
    if (!m_back.empty() && m_back.back() == address)
        return true;
    m_back.push_back(address);
    // One entry is added per call, so dropping one is enough: 257 becomes 256.
    if (m_back.size() > kMaxEntries)
        m_back.pop_front();
    return true;
}

bool HelpHistory::Back()
{
    // The last entry is the current page, so a step back needs two.
    if (m_back.size() < 2)
        return false;
    m_forward.push_front(m_back.back());
    m_back.pop_back();
    return true;
}

bool HelpHistory::Forward()
{
    if (m_forward.empty())
        return false;
    m_back.push_back(m_forward.front());
    m_forward.pop_front();
    return true;
}

std::wstring HelpHistory::Current() const
{
    return m_back.empty() ? std::wstring() : m_back.back();
}

void HelpHistory::Clear()
{
    m_back.clear();
    m_forward.clear();
}
