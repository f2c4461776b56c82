#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One web tile server: a title and a URL template with "{{x}}", "{{y}}" and
// "{{z}}".
struct DownloadServer {
    std::wstring title;
    std::wstring url;

    bool operator==(const DownloadServer&) const = default;
};

// The tile servers the user has configured, kept as one text: "default" for
// the built-in list, else "title,url," per server with "%" written as "%25"
// and "," as "%2C".
class DownloadServerList {
public:
    // Null: false and the list unchanged. A text that cannot be read in full
    // gives the servers that can.
    bool Parse(const wchar_t* text);
    std::wstring Serialize() const;
    void SetDefaults();
    // The index of the new entry.
    std::size_t Add(const DownloadServer& server);
    void Clear() { servers_.clear(); }
    const DownloadServer& GetAt(std::size_t index) const { return servers_.at(index); }
    std::size_t GetCount() const { return servers_.size(); }
    bool IsDefault() const;

    static std::wstring Escape(std::wstring_view text);
    static std::wstring Unescape(std::wstring_view text);
    static const std::vector<DownloadServer>& Defaults();

private:
    std::vector<DownloadServer> servers_;
};
