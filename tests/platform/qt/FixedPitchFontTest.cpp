#include "platform/qt/FixedPitchFont.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QStringList>

// Whatever is asked for, the font comes out fixed-pitch and keeps what it
// was asked with. The cases stand for what fontconfig may answer: a face of
// that name that is proportional (DejaVu Sans, which every machine here
// has), a name it only resolves by substitution, one it does not know, and
// the system's fixed font, which answers "monospace" with a face that is not
// fixed-pitch on some machines.
TEST(FixedPitchFont, AnyRequestComesOutFixedPitchWithItsSizeAndWeight)
{
    struct Case {
        const char* name;
        QFont wanted;
    };
    QFont bold(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
    bold.setItalic(true);
    const Case cases[] = {
        {"proportional face", QFont(QStringLiteral("DejaVu Sans"), 9)},
        {"proportional bold italic", bold},
        {"substituted name", QFont(QStringLiteral("Courier"), 10)},
        {"unknown name", QFont(QStringLiteral("No Such Face Korvalinde"), 11)},
        {"system fixed font", QFont(QStringLiteral("monospace"), 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = FixedPitchFont(c.wanted);
        const QFontInfo info(font);
        EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
        EXPECT_EQ(font.pointSize(), c.wanted.pointSize());
        EXPECT_EQ(font.weight(), c.wanted.weight());
        EXPECT_EQ(font.italic(), c.wanted.italic());
    }
    EXPECT_TRUE(QFontInfo(FixedPitchSystemFont()).fixedPitch());
}

TEST(FixedPitchFont, AFixedPitchFaceIsKeptAndAMissingNameStaysTheFirstFamily)
{
    const QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
    ASSERT_TRUE(QFontInfo(mono).fixedPitch()) << "fonts-dejavu-core is installed by scripts/setup.sh";
    EXPECT_EQ(FixedPitchFont(mono).families(), QStringList{QStringLiteral("DejaVu Sans Mono")});
    // A face the machine does not have is still the font's name (dialogs
    // report the face they were given), with a fixed-pitch family behind it.
    const QFont missing = FixedPitchFont(QFont(QStringLiteral("No Such Face Korvalinde")));
    EXPECT_EQ(missing.family(), QStringLiteral("No Such Face Korvalinde"));
}
