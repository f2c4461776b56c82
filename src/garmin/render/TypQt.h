#pragma once

#include "garmin/typ/GarminTyp.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>

#include <memory>
#include <unordered_map>

// The Qt drawing objects of a style set: pens, brushes, icon images and the
// label fonts, made once per style and kept until the styles change.
//
// Icons become premultiplied ARGB images (opaque pixels in their colours,
// transparent ones clear), and patterns with a clear background become
// texture brushes whose background pixels are clear: drawn over the map they
// set their foreground pixels and leave the rest untouched, on screen and
// in print alike.
class TypQt {
public:
    explicit TypQt(const GarminTyp& typ);
    TypQt(const TypQt&) = delete;
    TypQt& operator=(const TypQt&) = delete;

    const GarminTyp& GetTyp() const { return typ_; }
    // Forgets everything made so far. The objects are also made anew by
    // themselves once the set's styles or its font scale changed.
    void Reset();

    const QImage& GetIcon(const GarminTypStyle& style);
    const QBrush& GetBrush(const GarminTypStyle& style);
    // The pens of a line style without a pattern (MakePen of its border
    // and inner pen); null for a pen the style has not.
    const QPen* GetBorderPen(const GarminTypStyle& style);
    const QPen* GetInnerPen(const GarminTypStyle& style);
    const QImage& GetLinePattern(const GarminTypStyle& style);
    const QFont& GetFont(int font);

    static QColor Colour(TypColor colour);
    static QPen MakePen(const TypPen& pen);
    static QImage MakeIconImage(const TypIcon& icon);
    static QImage MakePatternImage(const std::uint32_t* rows, int rowCount, TypColor foreground, TypColor background);
    static QBrush MakeBrush(const TypBrush& brush);

    // Measures the sample text of each label font with these fonts.
    static void InstallMeasurer(GarminTyp& typ);
    static QFont MakeFont(int font, int pixelHeight);

private:
    struct Entry {
        QImage icon;
        QBrush brush;
        QImage linePattern;
        QPen border;
        QPen inner;
        bool hasIcon = false;
        bool hasPens = false;
        bool hasBrush = false;
        bool hasLinePattern = false;
    };
    Entry& At(const GarminTypStyle& style);
    Entry& WithPens(const GarminTypStyle& style);

    const GarminTyp& typ_;
    std::unordered_map<const GarminTypStyle*, Entry> entries_;
    std::unique_ptr<QFont> fonts_[GarminTyp::FontCount];
    double fontScale_ = 0.0;
    std::uint64_t generation_ = 0;
};
