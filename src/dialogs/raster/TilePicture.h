#pragma once

#include <QImage>

struct TileImage;

// A decoded web-map tile as a picture for the tile control (alpha dropped).
QImage TilePicture(const TileImage& tile);
