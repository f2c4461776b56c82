#pragma once

#include <cstdint>
#include <vector>

// Colour quantisation by a self-organising network (NeuQuant): N neurons
// learn the colours of a picture from a sample of its pixels and become its
// palette, sorted by green so that Lookup finds the nearest entry quickly.
class NeuralNetQuantizer {
public:
    // The pixel source of the learning.
    class IImage {
    public:
        virtual ~IImage() = default;
        virtual int GetWidth() = 0;
        virtual int GetHeight() = 0;
        // Pixel n counted row by row from the top-left; false stops the
        // learning.
        virtual bool GetPixel(std::int64_t n, int& blue, int& green, int& red) = 0;
    };

    // A network of size neurons (2 to 256). Throws std::runtime_error with
    // the text "Not enough memory" when its arrays cannot be had.
    explicit NeuralNetQuantizer(int size);

    // Learns the picture's colours, every factor-th pixel (1 to 30). The
    // first size - reservedCount neurons learn; the reserved colours (blue,
    // green, red, unused) take the last places. False when the picture has
    // no pixels, the arguments are out of range or GetPixel stopped it.
    bool Quantize(IImage& image, int reservedCount, const std::uint8_t (*reserved)[4], int factor);

    // With count 0 the palette size; with a null buffer 0; else writes
    // min(count, size) entries as blue, green, red (the fourth byte is left
    // alone) and returns that number.
    int GetPalette(std::uint8_t (*palette)[4], int count) const;

    // The palette index nearest to the colour.
    int Lookup(int blue, int green, int red) const;

private:
    int Contest(int b, int g, int r);
    void AlterSingle(int alpha, int i, int b, int g, int r);
    void AlterNeighbours(int rad, int i, int b, int g, int r);
    void SetRadPower(int alpha, int rad);
    void BuildIndex();

    int size_;
    int learning_;  // neurons that learn
    std::vector<int> network_;  // size x (blue, green, red, colour number)
    std::vector<int> bias_;
    std::vector<int> freq_;
    std::vector<int> radPower_;
    std::vector<int> netIndex_;
    int initRadius_;
};
