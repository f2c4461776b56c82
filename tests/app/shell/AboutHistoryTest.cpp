// The About box shows the program's version above its release history, whose
// newest entry is that version; Help/Updates tells only what the history
// does not hold yet.
#include "controls/qt/HistoryText.h"
#include "dialogs/main/AboutDlg.h"
#include "geo/base/BuildInfo.h"
#include "geo/base/TextConvert.h"
#include "platform/qt/QtBridge.h"
#include "services/update/UpdateHistory.h"

#include <QLabel>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

const std::wstring kVersionLine = L"Version " KV_VERSION_TEXT;

TEST(AboutHistory, TheNewestEntryOfTheHistoryIsTheVersionShown)
{
    std::wstring history;
    LoadHistoryText(history);
    std::map<std::int64_t, std::wstring> entries;
    ParseHistory(history, entries);
    ASSERT_FALSE(entries.empty()) << "the history has no dated entries";
    const std::wstring& newest = entries.rbegin()->second;
    EXPECT_EQ(newest.substr(0, newest.find_first_of(L"\r\n")), kVersionLine);

    CAboutDlg about(nullptr, nullptr, nullptr);
    about.show();
    const std::wstring shown = FromQString(about.GetVersionLabel()->text());
    EXPECT_NE(shown.find(L" " KV_VERSION_TEXT L","), std::wstring::npos) << WideToUtf8(shown);
    // The history reads as plain lines, and the first version it names is the one above it.
    const std::wstring text = FromQString(about.GetHistory()->toPlainText());
    EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
    EXPECT_EQ(text.find(L"Version "), text.find(kVersionLine));
    EXPECT_NE(text.find(kVersionLine + L"\n"), std::wstring::npos);
}

TEST(AboutHistory, UpdatesListOnlyEntriesNewerThanTheBuiltInHistory)
{
    std::wstring builtIn;
    LoadHistoryText(builtIn);
    std::map<std::int64_t, std::wstring> entries;
    ParseHistory(builtIn, entries);
    ASSERT_FALSE(entries.empty());
    const std::int64_t newest = entries.rbegin()->first;
    const std::int64_t later = (newest / 10000 + 1) * 10000 + 101; // the first of January a year on
    const std::wstring laterHeading = std::to_wstring(later).insert(6, L"-").insert(4, L"-");

    struct Case {
        const char* name;
        std::wstring downloaded;
        std::wstring whatsNew;
    };
    const Case cases[] = {
        {"the server's history is the program's", builtIn, L""},
        {"one newer entry above the program's",
         laterHeading + L"\r\nVersion 9.9.9\r\n- Faster maps.\r\n" + builtIn.substr(builtIn.find(L"\r\n\r\n") + 4),
         L"Version 9.9.9\r\n- Faster maps."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring out;
        EXPECT_EQ(BuildWhatsNew(builtIn, c.downloaded, 25, out), !c.whatsNew.empty());
        EXPECT_EQ(out, c.whatsNew);
    }
}

} // namespace
