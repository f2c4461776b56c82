// Times the gesture recogniser: training a set as the Mouse Gestures page's
// OK does (100 epochs), one recognition, and loading the built-in set.
//
//   gesture_train [--gestures G] [--samples S] [--epochs E] [--load-default]
//
// prints "train: X ms, recognise: Y us" (and "load: X us" with
// --load-default). The samples are the built-in shapes (rotated by 7 degrees
// per round beyond the sixteenth) with a small fixed jitter, the same
// formula bench/gesture_train_numpy.py uses, so both train on equal data.
#include "app/gestures/GestureSet.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Jitter(int sample, int index)
{
    return static_cast<double>((sample * 7 + index * 3) % 11 - 5);
}

std::vector<AngleVector> BuiltInShapes()
{
    std::vector<uint8_t> blob;
    LoadDefaultGestureBlob(blob);
    GestureSet set(16);
    set.Load(blob);
    std::vector<AngleVector> shapes;
    for (std::size_t g = 0; g < set.GetCount(); ++g)
        shapes.push_back(set.GetAt(g).samples.begin()->second);
    return shapes;
}

AngleVector Sample(const std::vector<AngleVector>& shapes, int gesture, int sample)
{
    const AngleVector& shape = shapes[static_cast<std::size_t>(gesture) % shapes.size()];
    const double turn = 7.0 * static_cast<double>(gesture / static_cast<int>(shapes.size()));
    AngleVector v(shape.size());
    for (std::size_t i = 0; i < shape.size(); ++i)
        v[i] = std::fmod(shape[i] + turn + Jitter(sample, static_cast<int>(i)) + 360.0, 360.0);
    return v;
}

int Usage()
{
    std::fprintf(stderr, "usage: gesture_train [--gestures G] [--samples S] [--epochs E] [--load-default]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int gestures = 16;
    int samples = 4;
    int epochs = 100;
    bool loadDefault = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](int& out) {
            if (i + 1 >= argc)
                return false;
            out = std::atoi(argv[++i]);
            return out > 0;
        };
        if (arg == "--gestures") {
            if (!value(gestures))
                return Usage();
        } else if (arg == "--samples") {
            if (!value(samples))
                return Usage();
        } else if (arg == "--epochs") {
            if (!value(epochs))
                return Usage();
        } else if (arg == "--load-default") {
            loadDefault = true;
        } else {
            return Usage();
        }
    }

    const std::vector<AngleVector> shapes = BuiltInShapes();
    GestureSet set(16);
    set.Seed(1);
    for (int g = 0; g < gestures; ++g)
        for (int s = 0; s < samples; ++s)
            set.AddSample(1000 + g, Sample(shapes, g, s));

    const auto trainStart = Clock::now();
    set.Train(epochs);
    const double trainMs = std::chrono::duration<double, std::milli>(Clock::now() - trainStart).count();

    // One recognition, as the mean of many.
    constexpr int kRounds = 2000;
    int recognised = 0;
    const auto recogniseStart = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
        const int g = r % gestures;
        recognised += set.Recognise(Sample(shapes, g, r % samples)) == 1000 + g ? 1 : 0;
    }
    const double recogniseUs =
        std::chrono::duration<double, std::micro>(Clock::now() - recogniseStart).count() / kRounds;

    std::printf("train: %.2f ms, recognise: %.2f us\n", trainMs, recogniseUs);
    std::fprintf(stderr, "recognised %d of %d training samples\n", recognised, kRounds);

    if (loadDefault) {
        constexpr int kLoads = 200;
        std::vector<uint8_t> blob;
        const auto loadStart = Clock::now();
        for (int r = 0; r < kLoads; ++r) {
            LoadDefaultGestureBlob(blob);
            GestureSet loaded(16);
            if (!loaded.Load(blob))
                return 1;
        }
        const double loadUs = std::chrono::duration<double, std::micro>(Clock::now() - loadStart).count() / kLoads;
        std::printf("load: %.2f us\n", loadUs);
    }
    return 0;
}
