#pragma once

// The drawings of the waypoint symbols: one picture of 24 x 24 pixels for
// every entry of the Garmin symbol table, on magenta (0xFF00FF), the
// transparent colour. The program's strip, res/symbols/strip.png, is these
// pictures side by side in table order, written by kv_make_symbols.
//
// Every symbol is drawn with antialiasing on a transparent picture; pixels at
// least half covered become opaque, the others magenta, so that the edges stay
// clean against the mask colour. Text is set in DejaVu Sans and DejaVu Serif.

#include <QImage>

#include <vector>

// The side of one symbol in pixels.
constexpr int SymbolCell = 24;
// The colour of the transparent pixels.
constexpr QRgb SymbolMaskColour = 0xFFFF00FF;

// The symbol of that index of the Garmin symbol table (RGB32); a null image
// for an index without a drawing.
QImage DrawSymbol(int index);

// Every symbol of the table side by side (RGB32, SymbolCell high); the indexes
// without a drawing stay magenta and are added to missing when it is given.
QImage DrawSymbolStrip(std::vector<int>* missing = nullptr);
