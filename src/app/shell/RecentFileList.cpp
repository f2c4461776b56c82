/*
 * Keeps a fixed number of recent paths, newest first, and copies them from and to a profile
 * section. The vector never changes its length after construction; unused slots hold empty
 * strings. ReadList overwrites every slot, so it belongs before the first Add.
 */
#include "app/shell/RecentFileList.h"

#include "app/profile/Profile.h"

#include <algorithm>
#include <utility>

RecentFileList::RecentFileList(int size, std::wstring section)
    : m_section(std::move(section)), m_names(static_cast<std::size_t>(std::max(size, 1)))
{
}

void RecentFileList::Add(const std::wstring& path)
{
    if (path.empty())
        return;
    // File names are case-sensitive here: only the same spelling is the same file.
    auto found = std::find(m_names.begin(), m_names.end(), path);
    // A new path takes over the last slot. With a, b, c, adding d rotates to c, a, b and then
    // overwrites c, giving d, a, b; adding c only rotates.
    if (found == m_names.end())
        found = m_names.end() - 1;
    std::rotate(m_names.begin(), found, found + 1);
    m_names.front() = path;
}

void RecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_names.erase(m_names.begin() + index);
    m_names.emplace_back();
}

std::wstring RecentFileList::EntryName(int index) const
{
    return L"File" + std::to_wstring(index + 1);
}

void RecentFileList::ReadList(const Profile& profile)
{
    for (int i = 0; i < GetSize(); ++i)
        m_names[static_cast<std::size_t>(i)] = ProfileGetString(profile, m_section, EntryName(i), L"");
}

void RecentFileList::WriteList(Profile& profile) const
{
    Profile::Batch batch(profile);
    for (int i = 0; i < GetSize(); ++i) {
        const std::wstring& name = m_names[static_cast<std::size_t>(i)];
        const std::wstring key = EntryName(i);
        // An empty slot is written only where the profile still holds text, to clear it.
        if (!name.empty() || !ProfileGetString(profile, m_section, key, L"").empty())
            ProfileWriteString(profile, m_section, key, name);
    }
}
