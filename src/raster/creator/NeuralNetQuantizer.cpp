/*
 * Trains a palette on sampled pixels and then answers nearest-colour queries on it. Quantize
 * spreads the neurons along the grey line; for each sample Contest picks a neuron, AlterSingle
 * pulls it towards the sample and AlterNeighbours pulls the neurons beside it less, while the
 * strength and reach of the pull shrink. After the last sample the neurons are rounded to bytes,
 * and BuildIndex sorts them and fills netIndex_, where Lookup starts its search. GetPalette and
 * Lookup are therefore meaningful only after Quantize has returned true.
 */
#include "raster/creator/NeuralNetQuantizer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

constexpr int NetBiasShift = 4;                          // colour values with 4 fraction bits
constexpr int IntBiasShift = 16;
constexpr int IntBias = 1 << IntBiasShift;
constexpr int GammaShift = 10;                           // gamma 1024
constexpr int BetaShift = 10;                            // beta 1/1024
constexpr int Beta = IntBias >> BetaShift;
constexpr int BetaGamma = IntBias << (GammaShift - BetaShift);
// The radius is held in 1/64 units so that losing a thirtieth at a time still has an effect on
// small values: a reach of 2 is stored as 128 and drops to 124.
constexpr int RadiusBiasShift = 6;
constexpr int RadiusBias = 1 << RadiusBiasShift;
constexpr int RadiusDecrease = 30;
constexpr int AlphaBiasShift = 10;
constexpr int InitAlpha = 1 << AlphaBiasShift;
constexpr int RadBiasShift = 8;
constexpr int RadBias = 1 << RadBiasShift;
constexpr int AlphaRadBias = 1 << (AlphaBiasShift + RadBiasShift);
constexpr int Cycles = 100;

bool IsPrime(std::int64_t n)
{
    if (n < 2)
        return false;
    for (std::int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace

// learning_ is initialised from size_, which works because size_ is declared first in the class.
NeuralNetQuantizer::NeuralNetQuantizer(int size) : size_(std::clamp(size, 2, 256)), learning_(size_)
{
    // The starting reach is an eighth of the network: 32 neurons for 256 colours, 2 for 16.
    // radPower_ gets that many places, which is enough because the radius only shrinks.
    const int initRad = std::max(size_ / 8, 1);
    initRadius_ = initRad * RadiusBias;
    try {
        network_.assign(static_cast<std::size_t>(size_) * 4, 0);
        bias_.assign(static_cast<std::size_t>(size_), 0);
        freq_.assign(static_cast<std::size_t>(size_), 0);
        radPower_.assign(static_cast<std::size_t>(initRad), 0);
        netIndex_.assign(256, 0);
    } catch (const std::bad_alloc&) {
        network_ = {};
        bias_ = {};
        freq_ = {};
        radPower_ = {};
        netIndex_ = {};
        throw std::runtime_error("Not enough memory");
    }
}

// Finds the neuron to train for a sample given in 1/16 colour units. Two winners are kept: the
// truly nearest one is charged for winning, while the one nearest after the bias correction is
// returned. Neurons that seldom win gain bias and so get their turn. At least one neuron must be
// learning, or both positions would stay -1.
int NeuralNetQuantizer::Contest(int b, int g, int r)
{
    int bestD = ~(1 << 31);
    int bestBiasD = bestD;
    int bestPos = -1;
    int bestBiasPos = -1;
    for (int i = 0; i < learning_; ++i) {
        const int* n = &network_[static_cast<std::size_t>(i) * 4];
        const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestD) {
            bestD = dist;
            bestPos = i;
        }
        // A win costs 65536 of bias, which shifts down to 16, so the winner looks one colour level
        // farther away in the next contest.
        const int biasDist = dist - (bias_[i] >> (IntBiasShift - NetBiasShift));
        if (biasDist < bestBiasD) {
            bestBiasD = biasDist;
            bestBiasPos = i;
        }
        const int betaFreq = freq_[i] >> BetaShift;
        freq_[i] -= betaFreq;
        bias_[i] += betaFreq << GammaShift;
    }
    freq_[bestPos] += Beta;
    bias_[bestPos] -= BetaGamma;
    return bestBiasPos;
}

// Moves neuron i by alpha/1024 of its distance to the sample. With alpha 512 a channel at 100 and
// a sample at 200 give 150; with the initial 1024 the neuron lands on the sample.
void NeuralNetQuantizer::AlterSingle(int alpha, int i, int b, int g, int r)
{
    int* n = &network_[static_cast<std::size_t>(i) * 4];
    n[0] -= (alpha * (n[0] - b)) / InitAlpha;
    n[1] -= (alpha * (n[1] - g)) / InitAlpha;
    n[2] -= (alpha * (n[2] - r)) / InitAlpha;
}

// Walks outwards from neuron i on both sides at once, with lo and hi as exclusive bounds. The
// upper bound stops at learning_, so places kept for reserved colours are not pulled. m starts at
// 1 because AlterSingle has already moved the centre.
void NeuralNetQuantizer::AlterNeighbours(int rad, int i, int b, int g, int r)
{
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, learning_);
    int j = i + 1;
    int k = i - 1;
    int m = 1;
    while (j < hi || k > lo) {
        const int a = radPower_[static_cast<std::size_t>(m++)];
        if (j < hi) {
            int* p = &network_[static_cast<std::size_t>(j++) * 4];
            p[0] -= static_cast<int>((std::int64_t{a} * (p[0] - b)) / AlphaRadBias);
            p[1] -= static_cast<int>((std::int64_t{a} * (p[1] - g)) / AlphaRadBias);
            p[2] -= static_cast<int>((std::int64_t{a} * (p[2] - r)) / AlphaRadBias);
        }
        if (k > lo) {
            int* p = &network_[static_cast<std::size_t>(k--) * 4];
            p[0] -= static_cast<int>((std::int64_t{a} * (p[0] - b)) / AlphaRadBias);
            p[1] -= static_cast<int>((std::int64_t{a} * (p[1] - g)) / AlphaRadBias);
            p[2] -= static_cast<int>((std::int64_t{a} * (p[2] - r)) / AlphaRadBias);
        }
    }
}

// Fills the pull by distance, falling off as a parabola: for rad 32 and i 16 the factor is (1024 -
// 256) * 256 / 1024 = 192, or 0.75 of alpha. With rad 0 the loop does not run, so there is no
// division by zero.
void NeuralNetQuantizer::SetRadPower(int alpha, int rad)
{
    for (int i = 0; i < rad && i < static_cast<int>(radPower_.size()); ++i)
        radPower_[static_cast<std::size_t>(i)] = alpha * (((rad * rad - i * i) * RadBias) / (rad * rad));
}

bool NeuralNetQuantizer::Quantize(IImage& image, int reservedCount, const std::uint8_t (*reserved)[4], int factor)
{
    if (reservedCount < 0 || reservedCount > size_ - 2 || (reservedCount > 0 && !reserved) || factor < 1 || factor > 30)
        return false;
    const std::int64_t width = image.GetWidth();
    const std::int64_t height = image.GetHeight();
    const std::int64_t pixels = width * height;
    if (width <= 0 || height <= 0)
        return false;

    // Keeping at least two learning neurons is what the limit on reservedCount above ensures;
    // Contest relies on it.
    learning_ = size_ - reservedCount;
    for (int i = 0; i < size_; ++i) {
        int* n = &network_[static_cast<std::size_t>(i) * 4];
        n[0] = n[1] = n[2] = (i << (NetBiasShift + 8)) / size_;
        n[3] = i;
        freq_[i] = IntBias / size_;
        bias_[i] = 0;
    }

    // Small pictures are sampled whole: with 400 pixels the limit is 4, so a factor of 5 becomes
    // 1.
    if (factor >= pixels / 100)
        factor = 1;
    const int alphaDecrease = 30 + (factor - 1) / 3;
    const std::int64_t samples = pixels / factor;
    const std::int64_t delta = std::max<std::int64_t>(samples / Cycles, 1);
    int alpha = InitAlpha;
    int radius = initRadius_;
    int rad = radius >> RadiusBiasShift;
    // A reach of 1 covers no neighbour, as the bounds are exclusive, so it is treated as 0 and the
    // neighbour pass is skipped.
    if (rad <= 1)
        rad = 0;
    SetRadPower(alpha, rad);

    // A prime that does not divide the pixel count shares no factor with it, so the walk meets no
    // pixel twice before it has met them all. The remainder taken afterwards keeps the step below
    // the pixel count, so one subtraction is enough to wrap the position.
    std::int64_t step = 499;
    while (!IsPrime(step) || pixels % step == 0)
        ++step;
    step %= pixels;

    std::int64_t position = 0;
    for (std::int64_t i = 0; i < samples;) {
        int b = 0, g = 0, r = 0;
        if (!image.GetPixel(position, b, g, r))
            return false;
        b <<= NetBiasShift;
        g <<= NetBiasShift;
        r <<= NetBiasShift;
        const int j = Contest(b, g, r);
        AlterSingle(alpha, j, b, g, r);
        if (rad)
            AlterNeighbours(rad, j, b, g, r);
        position += step;
        if (position >= pixels)
            position -= pixels;
        ++i;
        // Tested after the increment, so the first decay comes after delta samples and not at the
        // very start.
        if (i % delta == 0) {
            alpha -= alpha / alphaDecrease;
            radius -= radius / RadiusDecrease;
            rad = radius >> RadiusBiasShift;
            if (rad <= 1)
                rad = 0;
            SetRadPower(alpha, rad);
        }
    }

    for (int i = 0; i < learning_; ++i) {
        int* n = &network_[static_cast<std::size_t>(i) * 4];
        // Adds half a unit before dropping the fraction bits: 1000 becomes 1008 >> 4 = 63. The
        // clamp matters to BuildIndex, which uses green as a table index.
        for (int c = 0; c < 3; ++c)
            n[c] = std::clamp((n[c] + (1 << (NetBiasShift - 1))) >> NetBiasShift, 0, 255);
    }
    for (int k = 0; k < reservedCount; ++k) {
        int* n = &network_[static_cast<std::size_t>(learning_ + k) * 4];
        n[0] = reserved[k][0];
        n[1] = reserved[k][1];
        n[2] = reserved[k][2];
    }
    learning_ = size_;
    BuildIndex();
    return true;
}

// Selection sort by green over all size_ entries, reserved ones included, building the table on
// the way. A green value that occurs maps to the middle of its run, one in a gap to the next
// higher entry. For greens 10, 10, 40: netIndex_[10] is 1, 11 to 39 give 2, and so does everything
// from 40 up.
void NeuralNetQuantizer::BuildIndex()
{
    int previous = 0;
    int start = 0;
    for (int i = 0; i < size_; ++i) {
        int* p = &network_[static_cast<std::size_t>(i) * 4];
        int smallest = i;
        int smallValue = p[1];
        for (int j = i + 1; j < size_; ++j) {
            const int* q = &network_[static_cast<std::size_t>(j) * 4];
            if (q[1] < smallValue) {
                smallest = j;
                smallValue = q[1];
            }
        }
        if (smallest != i) {
            int* q = &network_[static_cast<std::size_t>(smallest) * 4];
            std::swap_ranges(p, p + 4, q);
        }
        if (smallValue != previous) {
            netIndex_[static_cast<std::size_t>(previous)] = (start + i) >> 1;
            for (int j = previous + 1; j < smallValue; ++j)
                netIndex_[static_cast<std::size_t>(j)] = i;
            previous = smallValue;
            start = i;
        }
    }
    netIndex_[static_cast<std::size_t>(previous)] = (start + size_ - 1) >> 1;
    for (int j = previous + 1; j < 256; ++j)
        netIndex_[static_cast<std::size_t>(j)] = size_ - 1;
}

int NeuralNetQuantizer::GetPalette(std::uint8_t (*palette)[4], int count) const
{
    if (count == 0)
        return size_;
    if (!palette || count < 0)
        return 0;
    const int n = std::min(count, size_);
    for (int i = 0; i < n; ++i) {
        const int* p = &network_[static_cast<std::size_t>(i) * 4];
        palette[i][0] = static_cast<std::uint8_t>(p[0]);
        palette[i][1] = static_cast<std::uint8_t>(p[1]);
        palette[i][2] = static_cast<std::uint8_t>(p[2]);
    }
    return n;
}

// Searches up and down from the indexed entry. Since the entries are sorted by green, a side can
// end as soon as its green difference alone reaches the best distance so far. Distances are sums
// of three channel differences, at most 765 for byte colours, so the start value of 1000 is beaten
// by the first entry examined. Among equals the first one met is kept.
int NeuralNetQuantizer::Lookup(int blue, int green, int red) const
{
    int bestD = 1000;
    int best = 0;
    int i = netIndex_[static_cast<std::size_t>(std::clamp(green, 0, 255))];
    int j = i - 1;
    while (i < size_ || j >= 0) {
        if (i < size_) {
            const int* p = &network_[static_cast<std::size_t>(i) * 4];
            int dist = p[1] - green;
            if (dist >= bestD) {
                i = size_;
            } else {
                dist = std::abs(dist) + std::abs(p[0] - blue);
                if (dist < bestD) {
                    dist += std::abs(p[2] - red);
                    if (dist < bestD) {
                        bestD = dist;
                        best = i;
                    }
                }
                ++i;
            }
        }
        if (j >= 0) {
            const int* p = &network_[static_cast<std::size_t>(j) * 4];
            int dist = green - p[1];
            if (dist >= bestD) {
                j = -1;
            } else {
                dist = std::abs(dist) + std::abs(p[0] - blue);
                if (dist < bestD) {
                    dist += std::abs(p[2] - red);
                    if (dist < bestD) {
                        bestD = dist;
                        best = j;
                    }
                }
                --j;
            }
        }
    }
    return best;
}
