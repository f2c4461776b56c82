#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

// Which help topic a window's help context id (0x20000 + its dialog template
// id) opens. Built with the program's whole table.
class HelpContextMap {
public:
    HelpContextMap();

    // Enters each id with the topic; an id entered again gets the new topic.
    // An empty topic adds nothing.
    void AddTopic(const wchar_t* topic, std::initializer_list<std::uint32_t> ids);
    // False when the id is not in the map.
    bool FindTopic(std::wstring& topic, std::uint64_t id) const;

    const std::map<std::uint64_t, const wchar_t*>& Entries() const { return m_topics; }

private:
    std::map<std::uint64_t, const wchar_t*> m_topics;
};
