#include "geo/calc/ElevationSmoothing.h"

#include "interpolation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Weights of the seven samples, symmetric, summing to 0.999999.
constexpr std::array<double, 7> SampleWeights = {0.071303, 0.131514, 0.189879, 0.214607,
                                                 0.189879, 0.131514, 0.071303};

// The resampling grid may hold this many samples, or ResamplePerValue per
// usable value when that is more.
constexpr double MinResampleLimit = 1 << 20;
constexpr double ResamplePerValue = 8.0;
// The grid step is at least this part of the averaging half-width.
constexpr double MinStepPerHalfWidth = 0.1;

double SamplePosition(double xj, double width, int k) { return xj - width / 2.0 + k * (width / 6.0); }

struct Neighbour {
    std::size_t index; // tells whether two neighbours are the same value

    double x;
    double y;
};

// The value at s between its nearest valid neighbour at or below and at or above.
double SampleValue(double s, const std::optional<Neighbour>& lower, const std::optional<Neighbour>& upper,
                   double none)
{
    if (!lower && !upper)
        return none;
    if (!lower)
        return upper->y; // before the first valid value
    if (!upper)
        return lower->y; // after the last valid value
    if (lower->index == upper->index)
        return lower->y;
    if (lower->x == upper->x)
        return (lower->y + upper->y) / 2.0;
    return lower->y + (upper->y - lower->y) * (s - lower->x) / (upper->x - lower->x);
}

// A cubic spline in Hermite form: values and slopes at n ≥ 2 knots.
// Evaluation walks forward along the knots, so a rising series of positions
// costs linear time; a position behind the last one is found by binary
// search. Beyond the ends the end values hold. With the slopes of
// ShapePreservingSlopes every piece runs monotonically from the value at its
// start to the value at its end.
class HermiteSpline {
public:
    HermiteSpline(const double* x, const double* y, const double* d, std::size_t n) : m_x(x), m_y(y), m_d(d), m_n(n) {}

    double operator()(double t)
    {
        if (!(t > m_x[0]))
            return m_y[0];
        if (!(t < m_x[m_n - 1]))
            return m_y[m_n - 1];
        // Piece i covers x[i] < t ≤ x[i+1].
        if (m_piece > 0 && !(m_x[m_piece] < t))
            m_piece = static_cast<std::size_t>(std::lower_bound(m_x + 1, m_x + m_n - 1, t) - m_x) - 1;
        while (m_piece + 2 < m_n && t > m_x[m_piece + 1])
            ++m_piece;
        const std::size_t i = m_piece;
        const double h = m_x[i + 1] - m_x[i];
        const double s = (t - m_x[i]) / h;
        const double s2 = s * s;
        const double s3 = s2 * s;
        const double value = m_y[i] * (2 * s3 - 3 * s2 + 1) + h * m_d[i] * (s3 - 2 * s2 + s) +
                             m_y[i + 1] * (3 * s2 - 2 * s3) + h * m_d[i + 1] * (s3 - s2);
        // A monotonic piece stays between its end values; this only takes
        // back the rounding of the sum above.
        return std::clamp(value, std::min(m_y[i], m_y[i + 1]), std::max(m_y[i], m_y[i + 1]));
    }

private:
    const double* m_x;
    const double* m_y;
    const double* m_d;
    std::size_t m_n;
    std::size_t m_piece = 0;
};

// Slopes at the knots of the cubic spline with parabolically terminated ends
// through (x, y), x strictly increasing, two or more knots, limited so that
// no piece overshoots: a knot that is a local extreme or starts or ends a
// level stretch gets slope 0, and every other slope keeps the sign of the
// neighbouring chords and at most three times the smaller of them (Hyman's
// limiter; within it a Hermite piece is monotonic). Without the limit, two
// values a millimetre apart, or a steep stretch before a long gap, make the
// spline swing far beyond every value. Slopes within the limit are kept as
// the spline has them. Throws the spline library's error.
void ShapePreservingSlopes(const alglib::real_1d_array& x, const alglib::real_1d_array& y, alglib::real_1d_array& d)
{
    alglib::spline1dgriddiffcubic(x, y, x.length(), 0, 0.0, 0, 0.0, d);
    const auto n = static_cast<std::size_t>(x.length());
    const double* px = x.getcontent();
    const double* py = y.getcontent();
    double* pd = d.getcontent();
    auto chord = [&](std::size_t i) { return (py[i + 1] - py[i]) / (px[i + 1] - px[i]); };
    double left = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double right = i + 1 < n ? chord(i) : left;
        if (i == 0)
            left = right;
        double slope = pd[i];
        if (!(left * right > 0.0) || !std::isfinite(slope) || !(slope * right > 0.0))
            slope = 0.0;
        else {
            const double bound = 3.0 * std::min(std::fabs(left), std::fabs(right));
            if (std::fabs(slope) > bound)
                slope = std::copysign(bound, right);
        }
        pd[i] = slope;
        left = right;
    }
}

void CopyColumn(SeriesColumn out, ConstSeriesColumn in, std::size_t count)
{
    if (out.base == in.base && out.stride == in.stride)
        return;
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = in[i];
    for (std::size_t i = 0; i < count; ++i)
        out[i] = values[i];
}

// Squared distance from p to the segment a–b.
double SquaredSegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double ux = px - ax;
    const double uy = py - ay;
    const double dot = ux * dx + uy * dy;
    if (len2 == 0.0 || dot <= 0.0)
        return ux * ux + uy * uy;
    if (dot >= len2) {
        const double vx = px - bx;
        const double vy = py - by;
        return vx * vx + vy * vy;
    }
    const double cross = dx * uy - dy * ux;
    return cross * cross / len2;
}

// Finds, within a span of the profile, the interior point farthest from the
// segment between the span's ends (the earliest on equal distances). Blocks
// of consecutive points carry their bounding box; as the squared distance to
// a segment is convex, no point of a box lies farther than its farthest
// corner, so a block whose corners cannot beat the best distance so far is
// passed over whole. On a smooth profile this turns the repeated scans of the
// simplification into little more than one pass over the points.
class FarthestPointFinder {
public:
    FarthestPointFinder(const std::vector<double>& x, const std::vector<double>& y) : m_x(x), m_y(y)
    {
        const std::size_t n = x.size();
        m_boxes.reserve(n / BlockSize);
        for (std::size_t start = 0; start + BlockSize <= n; start += BlockSize) {
            const auto [minX, maxX] = std::minmax_element(x.begin() + static_cast<std::ptrdiff_t>(start),
                                                          x.begin() + static_cast<std::ptrdiff_t>(start + BlockSize));
            const auto [minY, maxY] = std::minmax_element(y.begin() + static_cast<std::ptrdiff_t>(start),
                                                          y.begin() + static_cast<std::ptrdiff_t>(start + BlockSize));
            m_boxes.push_back({*minX, *maxX, *minY, *maxY});
        }
    }

    // The farthest interior point of the span a–b (b ≥ a + 2) and its squared distance.
    std::size_t Find(std::size_t a, std::size_t b, double& distance) const
    {
        const double ax = m_x[a];
        const double ay = m_y[a];
        const double bx = m_x[b];
        const double by = m_y[b];
        std::size_t farthest = a + 1;
        double best = -1.0;
        std::size_t p = a + 1;
        while (p < b) {
            if (p % BlockSize == 0 && p + BlockSize <= b && !BlockMayBeat(m_boxes[p / BlockSize], best, ax, ay, bx, by)) {
                p += BlockSize;
                continue;
            }
            const double d = SquaredSegmentDistance(m_x[p], m_y[p], ax, ay, bx, by);
            if (d > best) {
                best = d;
                farthest = p;
            }
            ++p;
        }
        distance = best;
        return farthest;
    }

private:
    static constexpr std::size_t BlockSize = 64;

    struct Box {
        double minX, maxX, minY, maxY;
    };

    static bool BlockMayBeat(const Box& box, double best, double ax, double ay, double bx, double by)
    {
        double bound = 0.0;
        double reach = 0.0;
        for (double cx : {box.minX, box.maxX}) {
            for (double cy : {box.minY, box.maxY}) {
                bound = std::max(bound, SquaredSegmentDistance(cx, cy, ax, ay, bx, by));
                reach = std::max({reach, (cx - ax) * (cx - ax) + (cy - ay) * (cy - ay),
                                  (cx - bx) * (cx - bx) + (cy - by) * (cy - by)});
            }
        }
        // The margin covers the rounding of the distances, which grows with
        // the squared reach from the ends; NaN and infinity never pass over.
        return !(bound + 1e-12 * reach <= best);
    }

    const std::vector<double>& m_x;
    const std::vector<double>& m_y;
    std::vector<Box> m_boxes;
};

bool NearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= DBL_EPSILON * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace

void SampleAround(std::array<double, 7>& samples, ConstSeriesColumn in, ConstSeriesColumn x,
                  std::size_t count, std::size_t j, double width, double none)
{
    if (j >= count || in.IsMissing(count) || x.IsMissing(count)) {
        samples.fill(none);
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(count);
    const auto start = static_cast<std::ptrdiff_t>(j);
    const double xj = x[j];
    for (int k = 0; k < 7; ++k) {
        const double s = SamplePosition(xj, width, k);

        // Last index at or below s, then down to the nearest valid value.
        std::ptrdiff_t i = start;
        if (x[j] <= s) {
            while (i + 1 < n && x[static_cast<std::size_t>(i + 1)] <= s)
                ++i;
        } else {
            while (i >= 0 && x[static_cast<std::size_t>(i)] > s)
                --i;
        }
        while (i >= 0 && in[static_cast<std::size_t>(i)] == none)
            --i;
        std::optional<Neighbour> lower;
        if (i >= 0)
            lower = Neighbour{static_cast<std::size_t>(i), x[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i)]};

        // First index at or above s, then up to the nearest valid value.
        i = start;
        if (x[j] >= s) {
            while (i - 1 >= 0 && x[static_cast<std::size_t>(i - 1)] >= s)
                --i;
        } else {
            while (i < n && x[static_cast<std::size_t>(i)] < s)
                ++i;
        }
        while (i < n && in[static_cast<std::size_t>(i)] == none)
            ++i;
        std::optional<Neighbour> upper;
        if (i < n)
            upper = Neighbour{static_cast<std::size_t>(i), x[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i)]};

        samples[static_cast<std::size_t>(k)] = SampleValue(s, lower, upper, none);
    }
}

void SmoothSeries(SeriesColumn out, ConstSeriesColumn in, ConstSeriesColumn x, std::size_t count,
                  SmoothMode mode, double radius, double none)
{
    if (count == 0 || out.IsMissing(count) || in.IsMissing(count))
        return;
    if (mode != SmoothMode::WeightedSamples || !(radius > 0.0) || x.IsMissing(count)) {
        CopyColumn(out, in, count);
        return;
    }

    // The valid values in order. Each of the seven sample positions rises with
    // x, so its neighbours are tracked by indices that only move forward.
    std::vector<double> vx;
    std::vector<double> vy;
    vx.reserve(count);
    vy.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (in[i] != none) {
            vx.push_back(x[i]);
            vy.push_back(in[i]);
        }
    }
    const std::size_t m = vx.size();
    std::array<std::size_t, 7> firstAtOrAbove{};
    std::array<std::size_t, 7> firstAbove{};

    // Every sample is taken from the copies above, and row j is read before
    // it is written, so the output may be the input (or the x) column.
    const double width = 2.0 * radius;
    for (std::size_t j = 0; j < count; ++j) {
        if (in[j] == none) {
            out[j] = none;
            continue;
        }
        const double xj = x[j];
        double sum = 0.0;
        for (int k = 0; k < 7; ++k) {
            const double s = SamplePosition(xj, width, k);
            std::size_t& lb = firstAtOrAbove[static_cast<std::size_t>(k)];
            std::size_t& ub = firstAbove[static_cast<std::size_t>(k)];
            while (lb < m && vx[lb] < s)
                ++lb;
            while (lb > 0 && vx[lb - 1] >= s)
                --lb;
            while (ub < m && vx[ub] <= s)
                ++ub;
            while (ub > 0 && vx[ub - 1] > s)
                --ub;
            std::optional<Neighbour> lower;
            std::optional<Neighbour> upper;
            if (ub > 0)
                lower = Neighbour{ub - 1, vx[ub - 1], vy[ub - 1]};
            if (lb < m)
                upper = Neighbour{lb, vx[lb], vy[lb]};
            sum += SampleWeights[static_cast<std::size_t>(k)] * SampleValue(s, lower, upper, none);
        }
        out[j] = sum;
    }
}

bool ResampleAndAverage(SeriesColumn out, ConstSeriesColumn in, ConstSeriesColumn x, std::size_t count,
                        AverageMode mode, double halfWidth, double none)
{
    if (out.IsMissing(count) || in.IsMissing(count))
        return false;
    if (mode == AverageMode::Copy) {
        CopyColumn(out, in, count);
        return true;
    }
    if (mode != AverageMode::Resample || x.IsMissing(count) || !std::isfinite(halfWidth))
        return false;

    // 1. The usable values: y given, x strictly increasing.
    auto usable = [&](std::size_t i, double lastX, bool any) {
        const double xi = x[i];
        const double yi = in[i];
        return yi != none && std::isfinite(xi) && std::isfinite(yi) && (!any || xi > lastX);
    };
    std::size_t pairs = 0;
    double first = 0.0;
    double last = 0.0;
    double step = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!usable(i, last, pairs > 0))
            continue;
        const double xi = x[i];
        if (pairs == 0)
            first = xi;
        else
            step = pairs == 1 ? xi - last : std::min(step, xi - last);
        last = xi;
        ++pairs;
    }
    if (pairs < 2)
        return false;

    // 2. The grid: the smallest step of the values, but not finer than a tenth
    // of the half-width, so that points lying close together cannot ask for an
    // unbounded number of samples; a grid beyond its bound is refused.
    if (halfWidth > 0.0)
        step = std::max(step, MinStepPerHalfWidth * halfWidth);
    const double intervals = std::ceil((last - first) / step);
    const double limit = std::max(MinResampleLimit, ResamplePerValue * static_cast<double>(pairs));
    if (!(intervals >= 1.0 && intervals + 1.0 <= limit))
        return false;
    const auto samples = static_cast<std::size_t>(intervals) + 1;

    try {
        // 3. Resample along the spline through the values.
        alglib::real_1d_array gx;
        alglib::real_1d_array averaged;
        gx.setlength(static_cast<alglib::ae_int_t>(samples));
        averaged.setlength(static_cast<alglib::ae_int_t>(samples));
        {
            alglib::real_1d_array gy;
            gy.setlength(static_cast<alglib::ae_int_t>(samples));
            {
                alglib::real_1d_array px;
                alglib::real_1d_array py;
                alglib::real_1d_array slopes;
                px.setlength(static_cast<alglib::ae_int_t>(pairs));
                py.setlength(static_cast<alglib::ae_int_t>(pairs));
                std::size_t k = 0;
                for (std::size_t i = 0; i < count && k < pairs; ++i) {
                    if (usable(i, k > 0 ? px[static_cast<alglib::ae_int_t>(k - 1)] : 0.0, k > 0)) {
                        px[static_cast<alglib::ae_int_t>(k)] = x[i];
                        py[static_cast<alglib::ae_int_t>(k)] = in[i];
                        ++k;
                    }
                }
                ShapePreservingSlopes(px, py, slopes);
                HermiteSpline spline(px.getcontent(), py.getcontent(), slopes.getcontent(), pairs);
                double* xs = gx.getcontent();
                double* ys = gy.getcontent();
                for (std::size_t s = 0; s < samples; ++s) {
                    xs[s] = first + static_cast<double>(s) * step;
                    ys[s] = spline(xs[s]);
                }
            }

            // 4. Moving average over an odd number of samples; the ends repeat.
            auto window = static_cast<std::ptrdiff_t>(std::floor(2.0 * halfWidth / step + 0.5));
            if (window <= 0)
                window = 1;
            else if (window % 2 == 0)
                ++window;
            const std::ptrdiff_t half = window / 2;
            const auto lastSample = static_cast<std::ptrdiff_t>(samples) - 1;
            const double* ys = gy.getcontent();
            double* avg = averaged.getcontent();
            for (std::ptrdiff_t s = 0; s <= lastSample; ++s) {
                double sum = 0.0;
                for (std::ptrdiff_t w = s - half; w <= s + half; ++w)
                    sum += ys[std::clamp<std::ptrdiff_t>(w, 0, lastSample)];
                avg[s] = sum / static_cast<double>(window);
            }
        }

        // 5. Back to the rows along the spline through the averages. Nothing
        // is written before the spline library has done its part.
        alglib::real_1d_array slopes;
        ShapePreservingSlopes(gx, averaged, slopes);
        HermiteSpline spline(gx.getcontent(), averaged.getcontent(), slopes.getcontent(), samples);
        for (std::size_t i = 0; i < count; ++i) {
            const double xi = x[i];
            out[i] = (xi >= first && xi <= last) ? spline(xi) : none;
        }
    } catch (const alglib::ap_error&) {
        return false;
    }
    return true;
}

void SimplifyProfile(ConstSeriesColumn x, ConstSeriesColumn y, std::size_t count, const double* none,
                     double tolerance, std::vector<double>& outX, std::vector<double>& outY)
{
    outX.clear();
    outY.clear();
    if (x.IsMissing(count) || y.IsMissing(count))
        return;

    std::vector<double> px;
    std::vector<double> py;
    px.reserve(count);
    py.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (none != nullptr && y[i] == *none)
            continue;
        px.push_back(x[i]);
        py.push_back(y[i]);
    }
    const std::size_t m = px.size();

    std::vector<char> keep(m, 1);
    if (m >= 3 && !(tolerance < 0.0)) {
        std::fill(keep.begin() + 1, keep.end() - 1, 0);
        const double limit = tolerance * tolerance;
        const FarthestPointFinder finder(px, py);
        // Spans still to examine, worked off with a stack of our own so that
        // a long way cannot exhaust the call stack.
        std::vector<std::pair<std::size_t, std::size_t>> spans{{0, m - 1}};
        while (!spans.empty()) {
            const auto [a, b] = spans.back();
            spans.pop_back();
            if (b - a < 2)
                continue;
            double farthestDistance = -1.0;
            const std::size_t farthest = finder.Find(a, b, farthestDistance);
            if (farthestDistance > limit) {
                keep[farthest] = 1;
                spans.emplace_back(farthest, b);
                spans.emplace_back(a, farthest);
            }
        }
    }

    for (std::size_t i = 0; i < m; ++i) {
        if (keep[i]) {
            outX.push_back(px[i]);
            outY.push_back(py[i]);
        }
    }
    if (outX.size() == 2 && NearlyEqual(outX[0], outX[1]) && NearlyEqual(outY[0], outY[1])) {
        outX.pop_back();
        outY.pop_back();
    }
}
