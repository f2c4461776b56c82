#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <mutex>
#include <vector>

// What QFontMetricsF tells of label texts, kept by font: a map shows the
// same names in render after render (and a street's name many times in one),
// and measuring a text costs about as much as shaping it. Safe to use from
// several threads.
class TextMetricsCache {
public:
    struct Metrics {
        double width = 0.0;  // the text's advance
        double ascent = 0.0;
        double descent = 0.0;
        double height = 0.0;
    };
    Metrics Measure(const QFont& font, const QString& text);
    // The metrics of a text measured or kept before; false when it was not.
    bool Find(const QFont& font, const QString& text, Metrics* metrics);
    // Keeps the text's width as known elsewhere (horizontalAdvance's very
    // figure) and gives its metrics.
    Metrics Keep(const QFont& font, const QString& text, double width);
    // The font's metrics alone (width 0), for a text whose width is not needed.
    Metrics FontMetrics(const QFont& font);
    // The texts whose widths are kept (for tests).
    std::size_t GetTextCount();

private:
    struct FontEntry {
        QFont font;
        Metrics metrics;  // the font's, width 0
        QHash<QString, double> widths;
    };
    // Past this many texts of a font its widths are forgotten and measured anew.
    static constexpr qsizetype MaxTexts = 50000;
    // Fonts come and go with the styles and their scale: past this many the
    // oldest is forgotten.
    static constexpr std::size_t MaxFonts = 32;

    // The font's entry, made when there is none (with mutex_ held).
    FontEntry& Entry(const QFont& font);

    std::mutex mutex_;
    std::vector<FontEntry> fonts_;
};
