/*
 * Checks the toolbar images in three forms: as loaded for a command, as base64 PNG text for a
 * button, and as image definitions embedded in the menu functions page. The toolbar table decides
 * which commands must have an image, and the text forms are decoded again so that the checks see a
 * real picture and not just a string.
 */
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuFunctionsPage.h"
#include "app/commands/ShortcutTable.h"
#include "app/qt/ToolbarImages.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <string>

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Base64 is plain ASCII, so narrowing each wide character loses nothing. Data that is no PNG
// leaves the returned image null, which callers must check before reading pixels. When bytes is
// given, it receives the decoded file.
QImage DecodePng(const std::wstring& base64, QByteArray* bytes = nullptr)
{
    const QByteArray png = QByteArray::fromBase64(QByteArray(std::string(base64.begin(), base64.end()).c_str()));
    if (bytes != nullptr)
        *bytes = png;
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

TEST(ToolbarImages, EveryToolbarButtonHasAnImage)
{
    for (const ToolbarInfo& toolbar : GetToolbarTable()) {
        for (uint16_t id : toolbar.buttons) {
            if (id == 0)
                continue;
            const QImage image = LoadCommandImage(id);
            ASSERT_FALSE(image.isNull()) << id;
            EXPECT_EQ(image.size(), QSize(24, 24)) << id;
            EXPECT_TRUE(image.hasAlphaChannel()) << id;
        }
    }
    EXPECT_TRUE(LoadCommandImage(CmdId::FileSaveAs).isNull());
}

TEST(ToolbarImages, ButtonImageIsAnOpaquePngInBase64)
{
    std::wstring base64;
    ASSERT_TRUE(GetToolbarButtonImage(CmdId::FileOpen, base64));
    // A line break would cut the data off, as the page keeps each definition on one line.
    EXPECT_EQ(base64.find_first_of(L"\r\n"), std::wstring::npos);
    QByteArray png;
    const QImage image = DecodePng(base64, &png);
    EXPECT_TRUE(png.startsWith(kPngSignature));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(24, 24));
    EXPECT_FALSE(image.hasAlphaChannel());
    // The transparent corner is drawn on white.
    const QImage source = LoadCommandImage(CmdId::FileOpen);
    // The check for white says something only if the source corner is fully transparent.
    ASSERT_EQ(qAlpha(source.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);

    base64 = L"unchanged";
    EXPECT_FALSE(GetToolbarButtonImage(CmdId::FileSaveAs, base64));
    EXPECT_FALSE(GetToolbarButtonImage(4711, base64));
}

TEST(ToolbarImages, MenuFunctionsPageCarriesTheToolbarImages)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    ShortcutTable shortcuts;
    ASSERT_TRUE(shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    shortcuts.ApplyToMenu(menu);
    std::wstring page;
    MakeMenuFunctionsPageWithImages(menu, shortcuts, page);

    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(page.rfind(L"# Menu Functions\n\n", 0), 0u);
    EXPECT_NE(page.find(L"|Open...|![img_e101]|Ctrl+O|Open a project file|\n"), std::wstring::npos);
    EXPECT_NE(page.find(L"|Copy|![img_e122]|Ctrl+C|"), std::wstring::npos);
    EXPECT_NE(page.find(L"|Save\u00A0As...||"), std::wstring::npos);

    const std::wstring definition = L"\n[img_e101]: data:image/png;base64,";
    const size_t start = page.find(definition);
    ASSERT_NE(start, std::wstring::npos);
    // The definition begins with its own line break, so the search starts one further on;
    // otherwise end would equal start.
    const size_t end = page.find(L'\n', start + 1);
    ASSERT_NE(end, std::wstring::npos);
    QByteArray png;
    const QImage image = DecodePng(page.substr(start + definition.size(), end - start - definition.size()), &png);
    EXPECT_TRUE(png.startsWith(kPngSignature));
    EXPECT_FALSE(image.isNull());

    // One image definition per toolbar button found in the menu.
    size_t definitions = 0;
    for (size_t pos = page.find(L"]: data:image/png;base64,"); pos != std::wstring::npos;
         pos = page.find(L"]: data:image/png;base64,", pos + 1))
        ++definitions;
    // Entries are counted, not distinct ids, so the equality needs each button to be in the menu
    // and listed once.
    size_t buttons = 0;
    for (const ToolbarInfo& toolbar : GetToolbarTable())
        for (uint16_t id : toolbar.buttons)
            buttons += id != 0 ? 1 : 0;
    EXPECT_EQ(definitions, buttons);
}

} // namespace
