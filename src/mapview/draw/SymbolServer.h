#pragma once

#include "platform/core/Geometry.h"

#include <QImage>
#include <QString>

class QPainter;

// Paints the symbol of a waypoint or route point centred at a client point.
class MapSymbolServer {
public:
    virtual ~MapSymbolServer() = default;
    // True when the symbol was drawn; false for an index outside
    // [0, number of symbols).
    virtual bool DrawSymbol(QPainter* painter, Point centre, int index) = 0;
    // Writes the symbol size to out and returns out.
    virtual Size* GetSymbolSize(Size* out) const = 0;
};

// The waypoint symbols of the Garmin symbol table, taken from one strip
// picture that holds them side by side, each as wide as the strip is high;
// symbol i is entry i of the table. Magenta (0xFF00FF) pixels of the strip are
// transparent. Draws the same way on screen and on printers (the symbols carry
// an alpha channel).
class GarminSymbolServer : public MapSymbolServer {
public:
    // Where the program's strip lies among the compiled-in resources.
    static const QString StripResource;

    // The strip of the program's resources: 221 symbols of 24 x 24 pixels.
    GarminSymbolServer();
    // Another strip; a null picture gives no symbols (every index is outside).
    explicit GarminSymbolServer(const QImage& strip);

    bool DrawSymbol(QPainter* painter, Point centre, int index) override;
    Size* GetSymbolSize(Size* out) const override;

    int GetSymbolCount() const { return m_count; }

private:
    void Load(const QImage& strip);

    QImage m_symbols; // the strip with an alpha channel
    int m_width = 0;
    int m_height = 0;
    int m_count = 0;
};
