#include "platform/qt/PlainText.h"
#include "support/qt/ShownTip.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWidget>

namespace {

// Shows the text as a tooltip of the widget and reads back what is on screen.
ShownTip ShowTip(QWidget& widget, const QString& text)
{
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([]() { return !QToolTip::isVisible(); }, 5000));
    QToolTip::showText(widget.mapToGlobal(QPoint(5, 5)), text, &widget);
    return CurrentTip();
}

} // namespace

// A tooltip shows a text's own characters, whatever they look like, and
// never loads a picture a text names: an <img> naming a picture that is
// really there shows as its characters. Text Qt shows as plain already is
// left as it is.
TEST(PlainTip, TooltipShowsTheCharactersAndLoadsNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("dot.png"));
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));

    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    struct Case {
        const char* name;
        QString text;
        bool unchanged;
    };
    const Case cases[] = {
        {"plain name", QStringLiteral("Peak"), true},
        {"spaces and a less-than sign", QStringLiteral("a  <  b"), true},
        {"picture", QStringLiteral("<img src=\"%1\">").arg(picture), false},
        {"picture after text", QStringLiteral("Hut <img src=\"%1\"/>").arg(picture), false},
        {"markup, entities, spaces and lines", QStringLiteral("<b>Hut</b>  &amp; \"x\"\nline  2"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tip = PlainTip(c.text);
        EXPECT_EQ(tip == c.text, c.unchanged);
        const ShownTip shown = ShowTip(widget, tip);
        ASSERT_TRUE(shown.visible);
        EXPECT_EQ(shown.text.toStdString(), c.text.toStdString());
        EXPECT_FALSE(shown.hasImage);
    }

    // The check itself sees a picture when the text goes to Qt as it is.
    const ShownTip raw = ShowTip(widget, cases[2].text);
    ASSERT_TRUE(raw.visible);
    EXPECT_TRUE(raw.hasImage);
    QToolTip::hideText();
}
