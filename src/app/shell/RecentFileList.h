#pragma once

#include <string>
#include <vector>

class Profile;

// The most recently used files, newest first, kept in the profile as one
// section with the keys "File1", "File2", ... A slot may be empty.
class RecentFileList {
public:
    // The program's list: section "Recent File List", 12 entries.
    static constexpr const wchar_t* DefaultSection = L"Recent File List";
    static constexpr int DefaultSize = 12;

    explicit RecentFileList(int size = DefaultSize, std::wstring section = DefaultSection);

    int GetSize() const { return static_cast<int>(m_names.size()); }
    // The entry of a slot (0 is the newest); empty for an empty slot.
    const std::wstring& operator[](int index) const { return m_names[static_cast<std::size_t>(index)]; }

    // Puts the path on top; an entry of the same path moves up, the oldest
    // entry falls off when the list is full. An empty path does nothing.
    void Add(const std::wstring& path);
    // Removes the entry of the slot; the entries below it move up.
    void Remove(int index);

    // Reads "File1".."FileN" of the section; a missing key is an empty slot.
    void ReadList(const Profile& profile);
    // Writes every entry; an empty slot removes what the profile held there.
    void WriteList(Profile& profile) const;

private:
    std::wstring EntryName(int index) const;

    std::wstring m_section;
    std::vector<std::wstring> m_names;
};
