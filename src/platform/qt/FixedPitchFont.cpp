#include "platform/qt/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

bool IsFixedPitch(const QFont& font)
{
    return QFontInfo(font).fixedPitch();
}

// The families to fall back to, best first: the system's fixed font, then
// every family the database lists as fixed-pitch, in its order. Aliases
// ("Monospace") are listed too, so every candidate is still asked.
QStringList FallbackFamilies()
{
    QStringList families;
    const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    if (!system.isEmpty())
        families.append(system);
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family) &&
            !families.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    return families;
}

} // namespace

QFont FixedPitchFont(const QFont& wanted)
{
    QFont font = wanted;
    font.setStyleHint(QFont::TypeWriter);
    if (IsFixedPitch(font))
        return font;
    // Listing the families loads every one of them: once a run is enough.
    static const QStringList fallbacks = FallbackFamilies();
    // Behind the wanted families, a missing face falls to the fallback and
    // the font keeps the name it was asked by.
    for (const QString& family : fallbacks) {
        QFont candidate = font;
        QStringList families = font.families();
        families.append(family);
        candidate.setFamilies(families);
        if (IsFixedPitch(candidate))
            return candidate;
    }
    // A proportional face of the wanted name is installed: replace it.
    for (const QString& family : fallbacks) {
        QFont candidate = font;
        candidate.setFamilies({family});
        if (IsFixedPitch(candidate))
            return candidate;
    }
    return font;
}

QFont FixedPitchSystemFont()
{
    return FixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
