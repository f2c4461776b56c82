#include "mapview/draw/ReliefShading.h"

#include "app/docapi/ElevationSource.h"
#include "geo/base/Geodesy.h"
#include "mapview/core/IMapServer.h"
#include "platform/qt/QtBridge.h"


#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

const ReliefShading::QualityRow ReliefShading::QualityTable[QualityCount] = {
    {1, 1, 0}, {1, 2, 0}, {1, 4, 0}, {1, 8, 0}, {1, 10, 0}, {1, 12, 0}, {1, 14, 0}, {1, 16, 0}, {1, 20, 0},
};

namespace {

bool IsPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// ceil(a / b) for positive sizes.
int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// The light vector of the sun: d = azimuth + 90°, h = −cos d · tan a,
// l = −sin d · tan a, and its length o.
struct Sun {
    double h;
    double l;
    double o;
};

Sun MakeSun(double altitude, double azimuth)
{
    const double d = (azimuth + 90.0) * GeoDegToRad;
    const double t = std::tan(altitude * GeoDegToRad);
    Sun sun{-std::cos(d) * t, -std::sin(d) * t, 0.0};
    sun.o = std::sqrt(sun.h * sun.h + 1.0 + sun.l * sun.l);
    return sun;
}

// The darkness 0..255 of the slope with gradients a (east) and b (south).
int Darkness(double a, double b, const Sun& sun)
{
    const double c = a * sun.h + 1.0 + b * sun.l;
    if (!(c > 0.0))
        return 0;
    const double shade = c / (std::sqrt(a * a + 1.0 + b * b) * sun.o);
    if (!(shade > 0.0))
        return 0;
    return std::min(255, static_cast<int>(shade * 255.0));
}

// Hermite weights of a cubic over [0, 1] at t: the two end values and the
// two end slopes (already scaled by the cell width).
struct HermiteWeights {
    double v0;
    double d0;
    double v1;
    double d1;
};

HermiteWeights Hermite(double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    return {2.0 * t3 - 3.0 * t2 + 1.0, t3 - 2.0 * t2 + t, -2.0 * t3 + 3.0 * t2, t3 - t2};
}

// The slopes of the cubic spline through n values f[0], f[stride], … whose
// nodes lie h apart, with parabolically terminated ends (the first and last
// pieces are parabolas), into d[0], d[dstride], …: the tridiagonal system
// d[i−1] + 4 d[i] + d[i+1] = 3 (f[i+1] − f[i−1]) / h, and at either end
// d[0] + d[1] = 2 (f[1] − f[0]) / h, solved by elimination. work holds n.
void SplineSlopes(const double* f, std::size_t stride, int n, double h, double* d, std::size_t dstride, double* work)
{
    if (n == 2) {
        d[0] = d[dstride] = (f[stride] - f[0]) / h;
        return;
    }
    double* c = work;
    c[0] = 1.0;
    d[0] = 2.0 * (f[stride] - f[0]) / h;
    for (int i = 1; i < n - 1; ++i) {
        const double m = 4.0 - c[i - 1];
        c[i] = 1.0 / m;
        d[i * dstride] = (3.0 * (f[(i + 1) * stride] - f[(i - 1) * stride]) / h - d[(i - 1) * dstride]) / m;
    }
    d[(n - 1) * dstride] = (2.0 * (f[(n - 1) * stride] - f[(n - 2) * stride]) / h - d[(n - 2) * dstride]) /
                           (1.0 - c[n - 2]);
    for (int i = n - 2; i >= 0; --i)
        d[i * dstride] -= c[i] * d[(i + 1) * dstride];
}

// The y slopes of the bicubic spline through a rows × columns grid (at
// least 2 × 2) whose cells lie spacing pixels apart, [row][column]: the
// slopes of the one-dimensional splines down the columns, all columns solved
// together row by row (the elimination's factors depend on the row only), so
// that the grid is read in order. These are the slopes of the ALGLIB bicubic
// spline; its x slopes come from the splines along the rows, its xy slopes
// from the same splines through the y slopes (the two solves commute), both
// solved a row at a time as the output rows reach it (ResampleBicubicRow).
//
// The solve goes in YSlopeSteps(rows) steps of one row each, the
// elimination down the grid and then the substitution back up; SolveYSlopes
// does steps [from, to). ySlopes grows by a row a step on the way down.
int YSlopeSteps(int rows)
{
    return rows == 2 ? 1 : 2 * rows - 1;
}

void SolveYSlopes(const std::vector<double>& samples, int rows, int columns, int spacing, std::vector<double>& ySlopes,
                  std::vector<double>& factors, int from, int to)
{
    const auto across = static_cast<std::size_t>(columns);
    const double h = spacing;
    const double* f = samples.data();
    const auto at = [across](int row) { return static_cast<std::size_t>(row) * across; };
    if (rows == 2) {
        ySlopes.resize(2 * across);
        double* d = ySlopes.data();
        for (std::size_t c = 0; c < across; ++c)
            d[c] = d[across + c] = (f[across + c] - f[c]) / h;
        return;
    }
    factors.resize(static_cast<std::size_t>(rows));
    ySlopes.reserve(at(rows)); // grown row by row, never moved
    for (int step = from; step < to; ++step) {
        if (step < rows) {
            // Elimination: row i from the row above it.
            const int i = step;
            ySlopes.resize(at(i + 1));
            double* d = ySlopes.data();
            double* out = d + at(i);
            if (i == 0) {
                factors[0] = 1.0;
                for (std::size_t c = 0; c < across; ++c)
                    out[c] = 2.0 * (f[across + c] - f[c]) / h;
            } else if (i < rows - 1) {
                const double m = 4.0 - factors[i - 1];
                factors[i] = 1.0 / m;
                const double* below = f + at(i + 1);
                const double* above = f + at(i - 1);
                const double* previous = d + at(i - 1);
                for (std::size_t c = 0; c < across; ++c)
                    out[c] = (3.0 * (below[c] - above[c]) / h - previous[c]) / m;
            } else {
                const double divisor = 1.0 - factors[rows - 2];
                const double* before = f + at(rows - 2);
                const double* last = f + at(rows - 1);
                const double* previous = d + at(rows - 2);
                for (std::size_t c = 0; c < across; ++c)
                    out[c] = (2.0 * (last[c] - before[c]) / h - previous[c]) / divisor;
            }
        } else {
            // Substitution: row i from the row below it, from rows − 2 up.
            const int i = 2 * rows - 2 - step;
            const double factor = factors[i];
            double* d = ySlopes.data();
            const double* next = d + at(i + 1);
            double* out = d + at(i);
            for (std::size_t c = 0; c < across; ++c)
                out[c] -= factor * next[c];
        }
    }
}

// The least-squares plane through the heights measured within two samples
// of (r, c), at (r, c); false when they do not span a plane (fewer than
// three, or all in a line).
bool PlaneThroughHeights(const std::vector<double>& z, const std::vector<std::uint8_t>& kinds, int rows,
                         int columns, int r, int c, double& value)
{
    // Sums over the points (x, y, height) with x, y the offsets from (r, c).
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sz = 0, sxz = 0, syz = 0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            if (r + y < 0 || r + y >= rows || c + x < 0 || c + x >= columns)
                continue;
            const std::size_t i = static_cast<std::size_t>(r + y) * columns + (c + x);
            if (kinds[i] != ReliefShading::SampleHeight)
                continue;
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            syy += y * y;
            sz += z[i];
            sxz += x * z[i];
            syz += y * z[i];
        }
    // The normal equations of height = a + b x + c y, solved for a by
    // Cramer's rule. Their matrix holds whole numbers, so its determinant
    // is a whole number too: 0 exactly when the points span no plane.
    const double det = n * (sxx * syy - sxy * sxy) - sx * (sx * syy - sxy * sy) + sy * (sx * sxy - sxx * sy);
    if (!(det > 0.5))
        return false;
    value = (sz * (sxx * syy - sxy * sxy) - sx * (sxz * syy - sxy * syz) + sy * (sxz * sxy - sxx * syz)) / det;
    return true;
}

// The sample column at or left of each output column and its weights across
// the cell: the Hermite weights of the value and slope at either end
// (bicubic), or the fraction towards the right-hand sample (bilinear). Every
// output row uses the same.
void ColumnWeights(int columns, int spacing, int outColumns, int step, bool bicubic, std::vector<int>& cells,
                   std::vector<double>& weights)
{
    cells.resize(static_cast<std::size_t>(outColumns));
    weights.resize(static_cast<std::size_t>(outColumns) * (bicubic ? 4 : 1));
    for (int j = 0; j < outColumns; ++j) {
        if (bicubic) {
            const double x = (j - 1.0) * step;
            const int c = std::clamp(static_cast<int>(std::floor(x / spacing)) + 1, 0, columns - 2);
            const HermiteWeights w = Hermite((x - (c - 1.0) * spacing) / spacing);
            cells[j] = c;
            double* out = &weights[4 * static_cast<std::size_t>(j)];
            out[0] = w.v0;
            out[1] = w.d0;
            out[2] = w.v1;
            out[3] = w.d1;
        } else {
            const double x = ((j - 1.0) * step) / spacing + 1.0;
            const int c = std::clamp(static_cast<int>(std::floor(x)), 0, columns - 2);
            cells[j] = c;
            weights[j] = x - c;
        }
    }
}

// What the resampling of one output row reads and keeps: the samples, the
// spline's y slopes, the x and xy slopes of two sample rows and the column
// table (see RenderState).
struct RowSource {
    const std::vector<double>& samples;
    const std::vector<double>& ySlopes;
    std::vector<double>& xSlopes;
    int* xSlopeRows;
    const std::vector<int>& cells;
    const std::vector<double>& weights;
    std::vector<double>& scratch;
    int rows;
    int columns;
    int spacing;
    int step;
};

// Row i of the output grid from the bicubic spline (see SolveYSlopes).
void ResampleBicubicRow(const RowSource& source, int i, int outColumns, double* out)
{
    const int rows = source.rows;
    const int columns = source.columns;
    const int spacing = source.spacing;
    const auto across = static_cast<std::size_t>(columns);
    const double y = (i - 1.0) * source.step;
    const int r = std::clamp(static_cast<int>(std::floor(y / spacing)) + 1, 0, rows - 2);
    const HermiteWeights wy = Hermite((y - (r - 1.0) * spacing) / spacing);
    const double h = spacing;
    // The x and xy slopes of the sample rows above and below.
    source.xSlopes.resize(4 * across);
    source.scratch.resize(2 * across);
    for (const int k : {r, r + 1}) {
        if (source.xSlopeRows[k % 2] == k)
            continue;
        double* dx = &source.xSlopes[static_cast<std::size_t>(k % 2) * 2 * across];
        SplineSlopes(&source.samples[k * across], 1, columns, h, dx, 1, source.scratch.data());
        SplineSlopes(&source.ySlopes[k * across], 1, columns, h, dx + across, 1, source.scratch.data());
        source.xSlopeRows[k % 2] = k;
    }
    // Down the cell row first: the value and the x slope (scaled to the
    // cell) of every sample column at this height.
    double* value = source.scratch.data();
    double* slope = value + columns;
    const double* f0 = &source.samples[r * across];
    const double* f1 = f0 + columns;
    const double* fy0 = &source.ySlopes[r * across];
    const double* fy1 = fy0 + columns;
    const double* fx0 = &source.xSlopes[static_cast<std::size_t>(r % 2) * 2 * across];
    const double* fxy0 = fx0 + across;
    const double* fx1 = &source.xSlopes[static_cast<std::size_t>((r + 1) % 2) * 2 * across];
    const double* fxy1 = fx1 + across;
    for (int c = 0; c < columns; ++c) {
        value[c] = wy.v0 * f0[c] + wy.v1 * f1[c] + h * (wy.d0 * fy0[c] + wy.d1 * fy1[c]);
        slope[c] = h * (wy.v0 * fx0[c] + wy.v1 * fx1[c] + h * (wy.d0 * fxy0[c] + wy.d1 * fxy1[c]));
    }
    // Then across, with the weights of the column table.
    const int* cells = source.cells.data();
    const double* w = source.weights.data();
    for (int j = 0; j < outColumns; ++j, w += 4) {
        const int c = cells[j];
        out[j] = w[0] * value[c] + w[1] * slope[c] + w[2] * value[c + 1] + w[3] * slope[c + 1];
    }
}

// The same positions, bilinearly: row i of the output grid.
void ResampleBilinearRow(const RowSource& source, int i, int outColumns, double* out)
{
    const double y = ((i - 1.0) * source.step) / source.spacing + 1.0;
    const int r = std::clamp(static_cast<int>(std::floor(y)), 0, source.rows - 2);
    const double fy = y - r;
    const double* top = &source.samples[static_cast<std::size_t>(r) * source.columns];
    const double* bottom = top + source.columns;
    for (int j = 0; j < outColumns; ++j) {
        const int c = source.cells[j];
        const double fx = source.weights[j];
        out[j] = (top[c] * (1.0 - fx) + top[c + 1] * fx) * (1.0 - fy) +
                 (bottom[c] * (1.0 - fx) + bottom[c + 1] * fx) * fy;
    }
}

// One line of the shading bitmap from three rows of heights: black with the
// darkness as alpha, premultiplied, so only the alpha byte is set. Darkness
// without its branches, so that the compiler can do several pixels at once:
// the same value for every slope.
void ShadeRow(const double* north, const double* middle, const double* south, int columns, double kx, double ky,
              const Sun& sun, QRgb* line)
{
    for (int j = 1; j <= columns - 2; ++j) {
        const double a =
            ((2 * middle[j + 1] + south[j + 1] + north[j + 1]) - (2 * middle[j - 1] + south[j - 1] + north[j - 1])) *
            kx;
        const double b =
            ((2 * south[j] + south[j + 1] + south[j - 1]) - (2 * north[j] + north[j + 1] + north[j - 1])) * ky;
        const double c = a * sun.h + 1.0 + b * sun.l;
        const double shade = c / (std::sqrt(a * a + 1.0 + b * b) * sun.o);
        const double value = ((c > 0.0) & (shade > 0.0)) ? shade * 255.0 : 0.0;
        line[j - 1] = static_cast<QRgb>(static_cast<int>(std::min(value, 255.0))) << 24;
    }
}

} // namespace

ReliefShading::ReliefShading() = default;
ReliefShading::~ReliefShading() = default;

bool ReliefShading::SetElevationSource(GeoElevServer* source)
{
    if (source == m_source)
        return false;
    m_source = source;
    Reset();
    return true;
}

void ReliefShading::SetParameters(bool enabled, double altitude, double azimuth, double zFactor, int quality)
{
    m_enabled = enabled;
    m_altitude = altitude;
    m_azimuth = azimuth;
    m_zFactor = zFactor;
    // A value from a hand-edited profile may lie on either side of the table.
    m_quality = quality >= 0 && quality < QualityCount ? quality : FallbackQuality;
    Reset();
}

void ReliefShading::Reset()
{
    m_state = RenderState();
}

std::int64_t ReliefShading::Now() const
{
    if (m_clock)
        return m_clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

int ReliefShading::ShadeAlpha(const double z[3][3], double sx, double sy, double altitude, double azimuth,
                              double zFactor)
{
    const double a = ((2 * z[1][2] + z[2][2] + z[0][2]) - (2 * z[1][0] + z[2][0] + z[0][0])) / sx * zFactor;
    const double b = ((2 * z[2][1] + z[2][2] + z[2][0]) - (2 * z[0][1] + z[0][2] + z[0][0])) / sy * zFactor;
    return Darkness(a, b, MakeSun(altitude, azimuth));
}

void ReliefShading::FillVoids(std::vector<double>& z, std::vector<std::uint8_t>& kinds, int rows, int columns)
{
    // The eight neighbours in opposite pairs: west and east, north and
    // south, north-west and south-east, north-east and south-west.
    static constexpr int Dr[8] = {0, 0, -1, 1, -1, 1, -1, 1};
    static constexpr int Dc[8] = {-1, 1, 0, 0, -1, 1, 1, -1};
    constexpr int Unreached = std::numeric_limits<int>::max();
    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    // The ring a void sample is filled in; the heights are ring 0.
    std::vector<int> ring(count, 0);
    std::vector<std::size_t> current;
    std::vector<std::size_t> next;
    const auto at = [columns](int r, int c) { return static_cast<std::size_t>(r) * columns + c; };
    const auto inside = [rows, columns](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < columns; };
    // A sample whose height a sample of ring level may use.
    const auto usable = [&](int r, int c, int level) {
        if (!inside(r, c))
            return false;
        const std::size_t i = at(r, c);
        return kinds[i] == SampleHeight || (kinds[i] == SampleFilled && ring[i] < level);
    };
    for (std::size_t i = 0; i < count; ++i)
        if (kinds[i] == SampleVoid)
            ring[i] = Unreached;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (kinds[at(r, c)] != SampleVoid)
                continue;
            for (int d = 0; d < 8; ++d)
                if (inside(r + Dr[d], c + Dc[d]) && kinds[at(r + Dr[d], c + Dc[d])] == SampleHeight) {
                    ring[at(r, c)] = 1;
                    current.push_back(at(r, c));
                    break;
                }
        }
    // The mean of the midpoints of opposite neighbours; else the plane
    // through the heights nearby; else the mean of the neighbours.
    const auto valueOf = [&](int r, int c, int level) {
        double sum = 0.0;
        int n = 0;
        for (int p = 0; p < 8; p += 2)
            if (usable(r + Dr[p], c + Dc[p], level) && usable(r + Dr[p + 1], c + Dc[p + 1], level)) {
                sum += (z[at(r + Dr[p], c + Dc[p])] + z[at(r + Dr[p + 1], c + Dc[p + 1])]) / 2.0;
                ++n;
            }
        if (n != 0)
            return sum / n;
        double fitted = 0.0;
        if (PlaneThroughHeights(z, kinds, rows, columns, r, c, fitted))
            return fitted;
        for (int d = 0; d < 8; ++d)
            if (usable(r + Dr[d], c + Dc[d], level)) {
                sum += z[at(r + Dr[d], c + Dc[d])];
                ++n;
            }
        return n != 0 ? sum / n : 0.0;
    };
    std::vector<double> values;
    for (int level = 1; !current.empty(); ++level) {
        // All of a ring from the rings before it, then the ring is set.
        values.clear();
        for (const std::size_t i : current)
            values.push_back(valueOf(static_cast<int>(i / columns), static_cast<int>(i % columns), level));
        next.clear();
        for (std::size_t k = 0; k < current.size(); ++k) {
            const std::size_t i = current[k];
            z[i] = values[k];
            kinds[i] = SampleFilled;
            const int r = static_cast<int>(i / columns);
            const int c = static_cast<int>(i % columns);
            for (int d = 0; d < 8; ++d) {
                if (!inside(r + Dr[d], c + Dc[d]))
                    continue;
                const std::size_t j = at(r + Dr[d], c + Dc[d]);
                if (kinds[j] == SampleVoid && ring[j] == Unreached) {
                    ring[j] = level + 1;
                    next.push_back(j);
                }
            }
        }
        current.swap(next);
    }
}

std::vector<double> ReliefShading::ResampleBicubic(const std::vector<double>& samples, int rows, int columns,
                                                   int spacing, int outRows, int outColumns, int step)
{
    std::vector<double> ySlopes;
    std::vector<double> factors;
    SolveYSlopes(samples, rows, columns, spacing, ySlopes, factors, 0, YSlopeSteps(rows));
    std::vector<double> xSlopes;
    int xSlopeRows[2] = {-1, -1};
    std::vector<int> cells;
    std::vector<double> weights;
    ColumnWeights(columns, spacing, outColumns, step, true, cells, weights);
    std::vector<double> scratch;
    const RowSource source{samples, ySlopes, xSlopes, xSlopeRows, cells, weights, scratch, rows, columns, spacing, step};
    std::vector<double> output(static_cast<std::size_t>(outRows) * outColumns);
    for (int i = 0; i < outRows; ++i)
        ResampleBicubicRow(source, i, outColumns, &output[static_cast<std::size_t>(i) * outColumns]);
    return output;
}

bool ReliefShading::Draw(QPainter* painter, IMapServer* server, bool* incomplete, bool printing)
{
    if (painter == nullptr || server == nullptr || !m_enabled || m_source == nullptr)
        return false;
    const Rect client = server->GetClientRect();
    if (client.IsEmpty())
        return false;
    if (printing) {
        RenderState temporary;
        return Render(temporary, painter, server, nullptr, true);
    }
    MapViewState view;
    const bool hasView = server->GetViewState(view);
    if (m_state.step != 0 && m_state.client == client && hasView && m_state.view == view) {
        if (!m_state.result.isNull()) {
            BlendResult(m_state, m_state.result, painter);
            return true;
        }
        return Render(m_state, painter, server, incomplete, false);
    }
    m_state = RenderState();
    return Render(m_state, painter, server, incomplete, false);
}

bool ReliefShading::Render(RenderState& state, QPainter* painter, IMapServer* server, bool* incomplete, bool printing)
{
    const std::int64_t start = Now();
    if (state.step == Finished)
        return true;
    for (;;) {
        try {
            RunStep(state, painter, server, printing);
        } catch (const std::bad_alloc&) {
            // No memory for the grids or the bitmap: no shading this time.
            state = RenderState();
            state.step = Finished;
        }
        if (state.step == Finished)
            return true;
        if (incomplete != nullptr && Now() - start > BudgetMs - m_provisionalMs) {
            const std::int64_t provisionalStart = Now();
            DrawProvisional(state, painter);
            m_provisionalMs = std::clamp<std::int64_t>(Now() - provisionalStart, 0, BudgetMs / 2);
            *incomplete = true;
            return true;
        }
    }
}

void ReliefShading::RunStep(RenderState& state, QPainter* painter, IMapServer* server, bool printing)
{
    switch (state.step) {
    case 0: StepStart(state, server, printing); break;
    case 1: StepSpacing(state, server); break;
    case 2: StepSize(state); break;
    case 3: state.step = 4; break;
    case 4: StepSampleRow(state, server); break;
    case 5: StepPrepareShade(state); break;
    case 6: StepShade(state); break;
    case 7: StepBlend(state, painter); break;
    default: state.step = Finished; break;
    }
}

void ReliefShading::StepStart(RenderState& state, IMapServer* server, bool printing)
{
    state.client = server->GetClientRect();
    state.view = MapViewState();
    server->GetViewState(state.view);
    const QualityRow row = printing ? QualityRow{1, 1, 0} : QualityTable[m_quality];
    state.pixelStep = row.pixelStep;
    state.spacing = row.sampleSpacing;
    state.interpolation = row.interpolation;
    state.step = 1;
}

void ReliefShading::StepSpacing(RenderState& state, IMapServer* server)
{
    const Point m = state.client.Centre();
    const int p = state.pixelStep;
    double lon0 = 0.0;
    double lat0 = 0.0;
    double lonX = 0.0;
    double latX = 0.0;
    double lonY = 0.0;
    double latY = 0.0;
    const bool converted = server->PixelToGeo(m.x, m.y, &lon0, &lat0, true) &&
                           server->PixelToGeo(m.x + p, m.y, &lonX, &latX, true) &&
                           server->PixelToGeo(m.x, m.y + p, &lonY, &latY, true);
    if (converted) {
        state.stepDistanceX = GeoDistance(lon0, lat0, lonX, latX, GeodesyMethod::Ellipsoid);
        state.stepDistanceY = GeoDistance(lon0, lat0, lonY, latY, GeodesyMethod::Ellipsoid);
        const double dlon = std::fabs(lonX - lon0) / p;
        const double dlat = std::fabs(latY - lat0) / p;
        const double grid = m_source->GetGridSpacing();
        // Sampling finer than the elevation data gains nothing. Where the
        // step cannot be measured (a pole, a refused conversion, a source
        // without a grid) the table's spacing stays; the cells are never
        // wider than the view, which a grid of three samples covers anyway.
        const int widest = std::max(state.client.Width(), state.client.Height());
        if (IsPositiveFinite(dlon) && IsPositiveFinite(dlat) && IsPositiveFinite(grid)) {
            const double cellX = std::ceil(grid / dlon);
            const double cellY = std::ceil(grid / dlat);
            state.cellX = static_cast<int>(std::min(cellX, static_cast<double>(widest)));
            state.cellY = static_cast<int>(std::min(cellY, static_cast<double>(widest)));
            state.spacing = std::max({state.spacing, state.cellX, state.cellY});
        }
    }
    state.step = 2;
}

void ReliefShading::StepSize(RenderState& state)
{
    const int width = state.client.Width();
    const int height = state.client.Height();
    if (width < 1 || height < 1 || state.pixelStep < 1 || state.spacing < 1) {
        state.step = Finished;
        return;
    }
    state.outputColumns = CeilDiv(width, state.pixelStep) + 2;
    state.outputRows = CeilDiv(height, state.pixelStep) + 2;
    state.sampleColumns = CeilDiv(width, state.spacing) + 2;
    state.sampleRows = CeilDiv(height, state.spacing) + 2;
    state.samplesTotal = static_cast<std::int64_t>(state.sampleRows) * state.sampleColumns;
    state.samplesDone = 0;
    // Reserved, not filled: the rows take their pages as they are sampled,
    // step by step, instead of all at once here.
    state.samples.clear();
    state.samples.reserve(static_cast<std::size_t>(state.samplesTotal));
    state.row = 0;
    state.rowEnd = state.sampleRows;
    state.step = 3;
}

void ReliefShading::StepSampleRow(RenderState& state, IMapServer* server)
{
    if (state.row < state.rowEnd) {
        const int r = state.row;
        const int s = state.spacing;
        state.samples.resize(static_cast<std::size_t>(r + 1) * state.sampleColumns);
        double* row = &state.samples[static_cast<std::size_t>(r) * state.sampleColumns];
        for (int c = 0; c < state.sampleColumns; ++c) {
            const double x = state.client.left + c * s - s;
            const double y = state.client.top + (r - 1) * s;
            double lon = 0.0;
            double lat = 0.0;
            double elevation = 0.0;
            const bool converted = server->PixelToGeo(x, y, &lon, &lat, true);
            if (!converted || !m_source->GetElevation(elevation, lat, lon) || !std::isfinite(elevation)) {
                // A void of the data takes the heights around it once the
                // grid is complete; outside the data the ground is at 0 m.
                elevation = 0.0;
                const bool inVoid = converted && m_source->Covers(lat, lon);
                if (state.kinds.empty())
                    state.kinds.assign(static_cast<std::size_t>(state.samplesTotal), SampleHeight);
                state.kinds[static_cast<std::size_t>(r) * state.sampleColumns + c] =
                    inVoid ? SampleVoid : SampleOutside;
                state.anyVoid = state.anyVoid || inVoid;
            }
            row[c] = elevation;
            ++state.samplesDone;
        }
        ++state.row;
    }
    if (state.row < state.rowEnd)
        return;
    if (state.anyVoid)
        FillVoids(state.samples, state.kinds, state.sampleRows, state.sampleColumns);
    state.kinds.clear();
    state.kinds.shrink_to_fit();
    state.step = 5;
}

void ReliefShading::StepPrepareShade(RenderState& state)
{
    // The spline's y slopes, a pass of rows at a time.
    const bool bicubic = state.interpolation != 1 && state.spacing != state.pixelStep;
    if (bicubic && state.solved < YSlopeSteps(state.sampleRows)) {
        const int end = std::min(YSlopeSteps(state.sampleRows), state.solved + RowsPerPass);
        SolveYSlopes(state.samples, state.sampleRows, state.sampleColumns, state.spacing, state.ySlopes, state.factors,
                     state.solved, end);
        state.solved = end;
        return;
    }
    // No ground distance (a view that cannot be measured) shades nothing.
    if (!IsPositiveFinite(8.0 * state.stepDistanceX) || !IsPositiveFinite(8.0 * state.stepDistanceY)) {
        state.step = Finished;
        return;
    }
    state.bitmap = QImage(state.outputColumns - 2, state.outputRows - 2, QImage::Format_ARGB32_Premultiplied);
    if (state.bitmap.isNull()) {
        state.step = Finished;
        return;
    }
    // Samples already at every output cell need no resampling.
    if (state.spacing != state.pixelStep) {
        ColumnWeights(state.sampleColumns, state.spacing, state.outputColumns, state.pixelStep, bicubic, state.cells,
                      state.weights);
        state.rows.resize(3 * static_cast<std::size_t>(state.outputColumns));
    }
    state.row = 0;
    state.step = 6;
}

void ReliefShading::StepShade(RenderState& state)
{
    // Each output row is resampled as it is reached, and the row above it
    // shaded once the one below is there: three rows of heights at a time.
    const int rows = state.outputRows;
    const int columns = state.outputColumns;
    const auto across = static_cast<std::size_t>(columns);
    const Sun sun = MakeSun(m_altitude, m_azimuth);
    const double kx = m_zFactor / (8.0 * state.stepDistanceX);
    const double ky = m_zFactor / (8.0 * state.stepDistanceY);
    const bool direct = state.spacing == state.pixelStep;
    const RowSource source{state.samples, state.ySlopes, state.xSlopes, state.xSlopeRows, state.cells,
                           state.weights, state.scratch, state.sampleRows, state.sampleColumns,
                           state.spacing, state.pixelStep};
    const auto heights = [&](int i) -> const double* {
        return direct ? &state.samples[static_cast<std::size_t>(i) * across] : &state.rows[(i % 3) * across];
    };
    const int end = std::min(rows, state.row + RowsPerPass);
    for (int i = state.row; i < end; ++i) {
        if (!direct) {
            double* out = &state.rows[(i % 3) * across];
            if (state.interpolation == 1)
                ResampleBilinearRow(source, i, columns, out);
            else
                ResampleBicubicRow(source, i, columns, out);
        }
        if (i >= 2)
            ShadeRow(heights(i - 2), heights(i - 1), heights(i), columns, kx, ky, sun,
                     reinterpret_cast<QRgb*>(state.bitmap.scanLine(i - 2)));
    }
    state.row = end;
    if (state.row < rows)
        return;
    for (std::vector<double>* grid : {&state.samples, &state.ySlopes, &state.factors, &state.xSlopes, &state.weights,
                                      &state.rows, &state.scratch}) {
        grid->clear();
        grid->shrink_to_fit();
    }
    state.cells.clear();
    state.cells.shrink_to_fit();
    state.step = 7;
}

void ReliefShading::BlendResult(const RenderState& state, const QImage& image, QPainter* painter)
{
    const QRect target(state.client.left, state.client.top, (state.outputColumns - 2) * state.pixelStep,
                       (state.outputRows - 2) * state.pixelStep);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image);
    painter->restore();
}

void ReliefShading::StepBlend(RenderState& state, QPainter* painter)
{
    BlendResult(state, state.bitmap, painter);
    state.result = std::move(state.bitmap);
    state.bitmap = QImage();
    state.step = Finished;
}

void ReliefShading::DrawProvisional(const RenderState& state, QPainter* painter)
{
    const QRect client = ToQRect(state.client);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(client, QColor(0, 0, 0, ProvisionalAlpha));
    painter->restore();
    if (client.width() < ProgressHeight || client.height() < ProgressHeight || state.samplesDone == 0 ||
        state.samplesTotal == 0)
        return;
    const int length = static_cast<int>(state.samplesDone * client.width() / state.samplesTotal);
    const QRect strip(client.left(), client.bottom() + 1 - ProgressHeight, length, ProgressHeight);
    painter->save();
    if (m_progressPainter)
        m_progressPainter(painter, strip, state.samplesDone, state.samplesTotal);
    else
        painter->fillRect(strip, QGuiApplication::palette().color(QPalette::Highlight));
    painter->restore();
}
