#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The pages the help window has shown: the back list ends with the current
// page, the forward list starts with the next one. Addresses are "about:" +
// topic (+ "#" + anchor) or "about:blank".
class HelpHistory {
public:
    static constexpr std::size_t kMaxEntries = 256;

    // "about:" + topic, and "#" + anchor when there is one; then AddUrl.
    bool AddTopic(const std::wstring& topic, const std::wstring& anchor);
    // False for an empty address. Empties the forward list; an address equal
    // to the current one is not added again (true). The oldest entry goes
    // when the back list would hold more than kMaxEntries.
    bool AddUrl(const std::wstring& address);
    // Step back or forward; false when there is nowhere to go.
    bool Back();
    bool Forward();
    // The current address; empty without one.
    std::wstring Current() const;
    void Clear();

    bool CanGoBack() const { return m_back.size() > 1; }
    bool CanGoForward() const { return !m_forward.empty(); }
    std::size_t BackCount() const { return m_back.size(); }
    const std::deque<std::wstring>& BackList() const { return m_back; }

private:
    std::deque<std::wstring> m_back;
    std::deque<std::wstring> m_forward;
};
