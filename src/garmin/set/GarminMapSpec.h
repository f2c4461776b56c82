#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The list of map files and folders to load: paths separated by "|", a path
// may be quoted ("C:/my maps"). Each item's kind is taken from the file system
// when the text is parsed.
class GarminMapSpec {
public:
    enum Kind { Missing = 0, File = 1, Folder = 2 };
    struct Item {
        std::wstring path;
        Kind kind = Missing;
    };

    GarminMapSpec() = default;
    explicit GarminMapSpec(const std::wstring& text, std::size_t* errorPosition = nullptr)
    {
        Parse(text, errorPosition);
    }

    // False on a syntax error: the list is emptied and the position (an index
    // into the text) says where parsing stopped. A blank text gives no items.
    bool Parse(const std::wstring& text, std::size_t* errorPosition = nullptr);
    const std::vector<Item>& Items() const { return items_; }

    // Replaces "<mapdir>" (in any letter case) by the folder of the first item;
    // the rest of the path stays as typed.
    std::wstring ExpandMapDir(const std::wstring& path) const;

private:
    std::vector<Item> items_;
};
