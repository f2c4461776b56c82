#include "app/settings/GarminMapConfigList.h"

#include <cwchar>
#include <cwctype>

namespace {

// The decimal conversion of the stored numbers: leading white space, an
// optional sign, digits; anything else ends the number, no digits give 0.
int ReadInt(const std::wstring& field)
{
    std::size_t i = 0;
    while (i < field.size() && std::iswspace(static_cast<wint_t>(field[i])))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == L'+' || field[i] == L'-'))
        negative = field[i++] == L'-';
    long long value = 0;
    for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i) {
        if (value < 0x80000000LL)
            value = value * 10 + (field[i] - L'0');
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (value < -0x80000000LL)
        return static_cast<int>(-0x80000000LL);
    return static_cast<int>(value);
}

// The file or folder name of the first item of a map specification: its
// last named part (a folder may end with a separator).
std::wstring FirstMapName(const std::wstring& mapPath)
{
    std::wstring name;
    std::wstring part;
    for (wchar_t c : mapPath.substr(0, mapPath.find(L'|'))) {
        if (c == L'/' || c == L'\\') {
            if (!part.empty())
                name = part;
            part.clear();
        } else if (c != L'"') {
            part += c;
        }
    }
    if (!part.empty())
        name = part;
    TrimRightInPlace(name);
    std::size_t start = 0;
    while (start < name.size() && std::iswspace(static_cast<wint_t>(name[start])))
        ++start;
    return name.substr(start);
}

void AppendField(std::wstring& out, const std::wstring& field)
{
    out += field;
    out += L'\0';
}

void AppendInt(std::wstring& out, int value) { AppendField(out, std::to_wstring(value)); }

} // namespace

std::vector<TitledGarminMapConfig> ParseGarminMapConfigs(const std::wstring& text)
{
    std::vector<TitledGarminMapConfig> configs;
    GarminMapConfig scratch;
    std::wstring title;
    int version = 0;
    int field = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find(L'\0', pos);
        // A field without its closing NUL ends the text early.
        if (end == std::wstring::npos)
            break;
        const std::wstring value = text.substr(pos, end - pos);
        pos = end + 1;
        switch (field) {
        case 0:
            version = ReadInt(value);
            if (version < 2)
                return configs;
            break;
        case 1:
            // A title of blanks is as empty as the stored list shows it.
            title = value;
            TrimRightInPlace(title);
            if (title.empty())
                return configs;
            break;
        case 2: scratch.mapPath = value; break;
        case 3: scratch.typPath = value; break;
        case 4: scratch.typFilter = value; break;
        case 5:
            if (version > 2) {
                scratch.tileFilter = value;
                break;
            }
            scratch.tileFilter.clear();
            ++field;
            [[fallthrough]];
        case 6: scratch.details = ReadInt(value); break;
        case 7:
            if (version > 3) {
                scratch.fontScale = ReadInt(value);
                break;
            }
            scratch.fontScale = 100;
            ++field;
            [[fallthrough]];
        case 8: scratch.typMode = ReadInt(value); break;
        default:
            scratch.flags = ReadInt(value);
            scratch.TrimRight();
            configs.emplace_back(title, scratch);
            field = 0; // the next field is a title
            break;
        }
        ++field;
    }
    return configs;
}

std::wstring FormatGarminMapConfigs(const std::vector<TitledGarminMapConfig>& configs)
{
    std::wstring out;
    AppendField(out, L"4");
    for (const auto& [title, config] : configs) {
        // The title as it reads back: one of blanks would end the list.
        std::wstring name = title;
        TrimRightInPlace(name);
        if (name.empty())
            name = FirstMapName(config.mapPath);
        if (name.empty())
            continue;
        AppendField(out, name);
        AppendField(out, config.mapPath);
        AppendField(out, config.typPath);
        AppendField(out, config.typFilter);
        AppendField(out, config.tileFilter);
        AppendInt(out, config.details);
        AppendInt(out, config.fontScale);
        AppendInt(out, config.typMode);
        AppendInt(out, config.flags);
    }
    out += L'\0';
    return out;
}

int FindGarminMapConfig(const std::vector<TitledGarminMapConfig>& configs, const GarminMapConfig& config)
{
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (configs[i].second == config)
            return static_cast<int>(i);
    }
    return -1;
}
