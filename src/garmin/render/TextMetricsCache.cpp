/*
 * Remembers the width of each text per font, so that a repeated text is not measured again. A
 * result is the font's own metrics with the text's width filled in. Measure computes a missing
 * width itself, whereas Find only reports what is known and Keep stores a width the caller brings.
 * Entry takes no lock and relies on its callers holding mutex_.
 */
#include "garmin/render/TextMetricsCache.h"

#include <QFontMetricsF>

#include <algorithm>

// The reference holds only until the next call, which may erase or add entries and so move them.
TextMetricsCache::FontEntry& TextMetricsCache::Entry(const QFont& font)
{
    auto entry = std::find_if(fonts_.begin(), fonts_.end(), [&](const FontEntry& f) { return f.font == font; });
    if (entry != fonts_.end())
        return *entry;
    // The font added first goes, with its widths, however recently it was used.
    if (fonts_.size() >= MaxFonts)
        fonts_.erase(fonts_.begin());
    const QFontMetricsF metrics(font);
    fonts_.push_back({font, {0.0, metrics.ascent(), metrics.descent(), metrics.height()}, {}});
    return fonts_.back();
}

TextMetricsCache::Metrics TextMetricsCache::Measure(const QFont& font, const QString& text)
{
    std::lock_guard lock(mutex_);
    FontEntry& entry = Entry(font);
    Metrics result = entry.metrics;
    if (const auto known = entry.widths.constFind(text); known != entry.widths.constEnd()) {
        result.width = *known;
        return result;
    }
    // Reached only for an unknown text, so a known one never empties the full table.
    if (entry.widths.size() >= MaxTexts)
        entry.widths.clear();
    result.width = QFontMetricsF(font).horizontalAdvance(text);
    entry.widths.insert(text, result.width);
    return result;
}

bool TextMetricsCache::Find(const QFont& font, const QString& text, Metrics* metrics)
{
    std::lock_guard lock(mutex_);
    // Searched without Entry, so that asking for an unknown font neither adds it nor pushes
    // another out.
    const auto entry = std::find_if(fonts_.begin(), fonts_.end(), [&](const FontEntry& f) { return f.font == font; });
    if (entry == fonts_.end())
        return false;
    const auto known = entry->widths.constFind(text);
    if (known == entry->widths.constEnd())
        return false;
    *metrics = entry->metrics;
    metrics->width = *known;
    return true;
}

TextMetricsCache::Metrics TextMetricsCache::Keep(const QFont& font, const QString& text, double width)
{
    std::lock_guard lock(mutex_);
    FontEntry& entry = Entry(font);
    if (entry.widths.size() >= MaxTexts)
        entry.widths.clear();
    entry.widths.insert(text, width);
    Metrics result = entry.metrics;
    result.width = width;
    return result;
}

TextMetricsCache::Metrics TextMetricsCache::FontMetrics(const QFont& font)
{
    std::lock_guard lock(mutex_);
    // The width is 0 here; an unknown font is added.
    return Entry(font).metrics;
}

std::size_t TextMetricsCache::GetTextCount()
{
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const FontEntry& entry : fonts_)
        count += static_cast<std::size_t>(entry.widths.size());
    return count;
}
