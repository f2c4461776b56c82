#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/ShortcutTable.h"
#include "app/gestures/GestureSet.h"
#include "help/core/HelpAddress.h"
#include "help/core/HelpContextMap.h"
#include "help/core/MarkdownConverter.h"
#include "help/core/MarkdownLimiter.h"
#include "help/qt/HelpSystem.h"
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <map>
#include <set>
#include <string>

namespace {

const std::vector<std::wstring> kTopics = {
    L"HELP__CONTENTS", L"HELP_COURSE_WIZARD", L"HELP_CREATE_MILESTONES", L"HELP_DEVICE_OFFLINE_SYNC",
    L"HELP_ELEVATION_TUTORIAL", L"HELP_EULA", L"HELP_FEATURE_LIST", L"HELP_INTRODUCTION", L"HELP_TUTORIAL",
    L"HELP_GARMIN_BASE_FOLDER", L"HELP_GARMIN_MAP", L"HELP_GARMIN_SEARCH", L"HELP_GARMIN_TILE_FILTER",
    L"HELP_GARMIN_TYP_FILE", L"HELP_GARMIN_TYP_FILTER", L"HELP_IMPORT_EXPORT", L"HELP_PHOTO_IMPORT",
    L"HELP_KEYBOARD_SHORTCUTS", L"HELP_MOUSE_FUNCTIONS", L"HELP_MOUSE_GESTURES", L"HELP_OSM_XML_WIZARD",
    L"HELP_POINT_RENAMING", L"HELP_TIME_PLANNER", L"HELP_WAYPOINTS_ROUTES_TRACKS", L"HELP_RASTER_MAP",
    L"HELP_RASTER_MAP_CALIBRATION", L"HELP_RASTER_MAP_DOWNLOAD", L"HELP_RELIEF_SHADING", L"HELP_MARKDOWN_EXAMPLE01",
};
// Made by the program while it runs.
const std::set<std::wstring> kRunTimeTopics = {L"help_menu_functions", L"help_garmin_map_key"};

// A menu item's text as the help names it: without the access key's "&",
// the shortcut after a TAB, a trailing "..." and the numbering "&0 " that
// items of the long popups carry ("&0 Waypoint" is "Waypoint").
std::wstring HelpName(const std::wstring& menuText)
{
    std::wstring text = menuText.substr(0, menuText.find(L'\t'));
    if (text.size() > 3 && text[0] == L'&' && text[2] == L' ')
        text.erase(0, 3);
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'&')
            out += c;
    }
    while (!out.empty() && (out.back() == L'.' || out.back() == L' '))
        out.pop_back();
    return out;
}

// The items named by a path "Map – Draw – Waypoint", one level each.
bool MenuHasPath(const Menu& menu, const QStringList& names)
{
    const Menu* level = &menu;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        const MenuItem* found = nullptr;
        for (int item = 0; item < level->GetItemCount() && found == nullptr; ++item) {
            const MenuItem& entry = level->GetItem(item);
            if (HelpName(entry.text) == FromQString(names[i].trimmed()) && (last || entry.submenu != nullptr))
                found = &entry;
        }
        if (found == nullptr)
            return false;
        if (!last)
            level = found->submenu.get();
    }
    return true;
}

// The command of the item a path "Edit – Undo" names; 0 for none.
uint32_t MenuCommandAt(const Menu& menu, const QStringList& names)
{
    const Menu* level = &menu;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const MenuItem* found = nullptr;
        for (int item = 0; item < level->GetItemCount() && found == nullptr; ++item) {
            if (HelpName(level->GetItem(item).text) == FromQString(names[i].trimmed()))
                found = &level->GetItem(item);
        }
        if (found == nullptr)
            return 0;
        if (i + 1 == names.size())
            return found->submenu == nullptr ? found->id : 0;
        if (found->submenu == nullptr)
            return 0;
        level = found->submenu.get();
    }
    return 0;
}

// The commands of the menu paths in emphasis on a line.
std::vector<uint32_t> CommandsOnLine(const Menu& menu, const QString& line)
{
    static const QRegularExpression emphasis(QStringLiteral("(?<![*\\w])\\*([^*\\n]+)\\*(?![*])"));
    const QString dash = QStringLiteral(" \u2013 ");
    std::vector<uint32_t> commands;
    for (auto it = emphasis.globalMatch(line); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (path.contains(dash))
            commands.push_back(MenuCommandAt(menu, path.split(dash)));
    }
    return commands;
}

} // namespace

TEST(HelpTopics, EveryTopicExistsConvertsAndLinksOnlyToTopicsThatExist)
{
    ASSERT_EQ(kTopics.size(), 29u);
    std::string pageTemplate;
    std::string styleSheet;
    ASSERT_TRUE(CHelpSystem::LoadResource(pageTemplate, {}, 305));
    ASSERT_TRUE(CHelpSystem::LoadResource(styleSheet, {}, 306));
    MarkdownConverter converter;
    converter.SetTemplate(pageTemplate.substr(3));
    converter.SetStyleSheet(styleSheet);

    // Every page and the ids of its elements, by lower-case topic name.
    std::map<std::wstring, QString> pages;
    for (const std::wstring& topic : kTopics) {
        std::string markdown;
        ASSERT_TRUE(CHelpSystem::LoadResource(markdown, topic, 0)) << ToQString(topic).toStdString();
        std::string page;
        ASSERT_TRUE(converter.ConvertToHtml(page, markdown));
        EXPECT_NE(page.find("<h1"), std::string::npos) << ToQString(topic).toStdString();
        pages[LowerTopicName(topic)] = QString::fromUtf8(page.c_str());
    }
    // Every topic the context ids name is there.
    const HelpContextMap contexts;
    for (const auto& [id, topic] : contexts.Entries())
        EXPECT_EQ(pages.count(LowerTopicName(topic)), 1u) << id;

    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (const auto& [name, page] : pages) {
        for (auto it = link.globalMatch(page); it.hasNext();) {
            const QString href = it.next().captured(1);
            if (href.startsWith(QLatin1String("https://")) || href.startsWith(QLatin1String("http://")))
                continue;
            ++links;
            SCOPED_TRACE(ToQString(name).toStdString() + " -> " + href.toStdString());
            const int hash = href.indexOf(QLatin1Char('#'));
            const std::wstring target = FromQString(hash < 0 ? href : href.left(hash));
            const QString anchor = hash < 0 ? QString() : href.mid(hash + 1);
            EXPECT_EQ(target, LowerTopicName(target)) << "links name topics in small letters";
            const std::wstring page = target.empty() ? name : target;
            if (kRunTimeTopics.count(page) != 0)
                continue;
            ASSERT_EQ(pages.count(page), 1u);
            if (!anchor.isEmpty()) {
                // The page view finds ids without regard to case.
                const QRegularExpression id(QStringLiteral("id=\"%1\"").arg(QRegularExpression::escape(anchor)),
                                            QRegularExpression::CaseInsensitiveOption);
                EXPECT_TRUE(id.match(pages.at(page)).hasMatch());
            }
        }
    }
    EXPECT_GT(links, 50);
}

TEST(HelpTopics, EveryMenuPathATopicNamesIsInTheMenus)
{
    // A topic names a command by its menu path in emphasis, the levels joined
    // by " – ": *File – Import*, *Map – Draw – Waypoint*.
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    const QRegularExpression emphasis(QStringLiteral("(?<![*\\w])\\*([^*\\n]+)\\*(?![*])"));
    const QString dash = QStringLiteral(" \u2013 ");
    int paths = 0;
    for (const std::wstring& topic : kTopics) {
        std::string markdown;
        ASSERT_TRUE(CHelpSystem::LoadResource(markdown, topic, 0));
        const QString text = QString::fromUtf8(markdown.c_str());
        for (auto it = emphasis.globalMatch(text); it.hasNext();) {
            const QString path = it.next().captured(1);
            if (!path.contains(dash))
                continue;
            ++paths;
            EXPECT_TRUE(MenuHasPath(menu, path.split(dash))) << ToQString(topic).toStdString() << ": " << path.toStdString();
        }
        // Paths are written one way only, so that none escapes this check.
        EXPECT_FALSE(text.contains(QStringLiteral(" - ")) && text.contains(QRegularExpression(QStringLiteral("\\*[A-Z][a-z]+ - "))))
            << ToQString(topic).toStdString();
    }
    EXPECT_GT(paths, 30);
}

TEST(HelpTopics, TopicsPassTheConverterLimitsUnchanged)
{
    for (const std::wstring& topic : kTopics) {
        std::string markdown;
        ASSERT_TRUE(CHelpSystem::LoadResource(markdown, topic, 0));
        EXPECT_EQ(MarkdownLimiter::Apply(markdown), markdown) << ToQString(topic).toStdString();
    }
}

// A key a topic names is written as the shortcut table and the Keyboard
// Shortcuts page name it ("Ctrl+Z", "Shift+Ctrl+C", "F5") and is a key of the
// built-in shortcut table, or one of the few keys a window handles itself.
// In a table row that names one menu command, every key of the row is bound
// to that command.
TEST(HelpTopics, EveryKeyATopicNamesIsBoundAsItSays)
{
    ShortcutTable table;
    ASSERT_TRUE(table.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    std::map<QString, std::set<uint32_t>> bound;
    for (size_t i = 0; i < table.GetCount(); ++i)
        bound[ToQString(table.GetAt(i).text)].insert(table.GetAt(i).command);
    ASSERT_EQ(bound.count(QStringLiteral("Shift+Ctrl+Z")), 1u);
    // The help window's history (Alt+Left, Alt+Right) and its Markdown
    // editor (Ctrl+Space twice).
    const std::set<QString> windowKeys = {QStringLiteral("Alt+Left"), QStringLiteral("Alt+Right"),
                                          QStringLiteral("Ctrl+Space")};
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));

    const QRegularExpression key(QStringLiteral(
        "(?<![\\w+])(?:(?:(?:Shift|Ctrl|Alt)\\+)+(?:F[0-9]{1,2}|[A-Z][a-z]+|[A-Z0-9]|[=-])|F[0-9]{1,2})(?![\\w+])"));
    int keys = 0;
    int rows = 0;
    for (const std::wstring& topic : kTopics) {
        if (topic == L"HELP_MARKDOWN_EXAMPLE01")
            continue;
        std::string markdown;
        ASSERT_TRUE(CHelpSystem::LoadResource(markdown, topic, 0));
        const QString name = ToQString(topic);
        for (const QString& line : QString::fromUtf8(markdown.c_str()).split(QLatin1Char('\n'))) {
            const std::vector<uint32_t> commands = CommandsOnLine(menu, line);
            const bool row = line.startsWith(QLatin1Char('|')) && commands.size() == 1;
            for (auto it = key.globalMatch(line); it.hasNext();) {
                const QString text = it.next().captured(0);
                ++keys;
                SCOPED_TRACE(name.toStdString() + ": " + text.toStdString());
                if (windowKeys.count(text) != 0)
                    continue;
                ASSERT_EQ(bound.count(text), 1u) << "no such shortcut";
                if (row) {
                    ++rows;
                    EXPECT_EQ(bound.at(text).count(commands[0]), 1u) << "bound to another command";
                }
            }
        }
    }
    EXPECT_GT(keys, 40);
    EXPECT_GT(rows, 30);
}

// The gestures the help lists are the built-in ones: one table row for each
// gesture, naming the command the gesture runs.
TEST(HelpTopics, TheGesturesPageListsTheBuiltInGestures)
{
    std::vector<uint8_t> blob;
    LoadDefaultGestureBlob(blob);
    GestureSet gestures;
    ASSERT_TRUE(gestures.Load(blob));
    std::multiset<uint32_t> builtIn;
    for (std::size_t i = 0; i < gestures.GetCount(); ++i)
        builtIn.insert(static_cast<uint32_t>(gestures.GetAt(i).command));
    ASSERT_EQ(builtIn.size(), 16u);

    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    std::string markdown;
    ASSERT_TRUE(CHelpSystem::LoadResource(markdown, L"HELP_MOUSE_GESTURES", 0));
    std::multiset<uint32_t> listed;
    for (const QString& line : QString::fromUtf8(markdown.c_str()).split(QLatin1Char('\n'))) {
        const std::vector<uint32_t> commands = CommandsOnLine(menu, line);
        if (line.startsWith(QLatin1Char('|')) && commands.size() == 1)
            listed.insert(commands[0]);
    }
    EXPECT_EQ(listed, builtIn);
}
