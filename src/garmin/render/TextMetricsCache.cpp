#include "garmin/render/TextMetricsCache.h"

#include <QFontMetricsF>

#include <algorithm>

TextMetricsCache::Metrics TextMetricsCache::Measure(const QFont& font, const QString& text)
{
    std::lock_guard lock(mutex_);
    auto entry = std::find_if(fonts_.begin(), fonts_.end(), [&](const FontEntry& f) { return f.font == font; });
    if (entry == fonts_.end()) {
        if (fonts_.size() >= MaxFonts)
            fonts_.erase(fonts_.begin());
        const QFontMetricsF metrics(font);
        fonts_.push_back({font, {0.0, metrics.ascent(), metrics.descent(), metrics.height()}, {}});
        entry = fonts_.end() - 1;
    }
    Metrics result = entry->metrics;
    if (const auto known = entry->widths.constFind(text); known != entry->widths.constEnd()) {
        result.width = *known;
        return result;
    }
    if (entry->widths.size() >= MaxTexts)
        entry->widths.clear();
    result.width = QFontMetricsF(font).horizontalAdvance(text);
    entry->widths.insert(text, result.width);
    return result;
}
