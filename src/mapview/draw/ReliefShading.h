#pragma once

#include "mapview/core/MapViewState.h"
#include "platform/core/Geometry.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class GeoElevServer;
class IMapServer;
class QPainter;

// Hill shading over the map: elevations are sampled on a pixel grid through
// the server's pixel-to-position conversion, resampled to one value per
// pixel, lit by a sun of given altitude and azimuth, and the result is
// blended over the picture as black with a per-pixel alpha.
//
// The work runs as resumable steps. A call that has spent more than
// BudgetMs, less what the provisional shade took last time, stops between
// two steps (or two sample rows), covers the view with a uniform
// provisional shade and a progress strip, and reports the picture as
// incomplete; the next call goes on where it stopped. The
// finished shading is kept and blended again while the server's client
// rectangle and view state stay the same. Printing computes everything at
// once on a state of its own and leaves the kept one alone.
class ReliefShading {
public:
    // One row of the quality table: pixel step, sample spacing in pixels and
    // the interpolation (0 bicubic spline, 1 bilinear).
    struct QualityRow {
        int pixelStep;
        int sampleSpacing;
        int interpolation;
    };
    static constexpr int QualityCount = 9;
    static const QualityRow QualityTable[QualityCount];
    // The quality a value outside the table becomes.
    static constexpr int FallbackQuality = 4;
    // Milliseconds one call may spend, the provisional shade included.
    static constexpr std::int64_t BudgetMs = 100;
    // What the computation leaves of the budget for the provisional shade
    // until one has been drawn and timed: the first large translucent fill
    // of a process starts the raster engine's threads and takes about 10 ms
    // for a full-HD view; later ones take about 1 ms. At most half of the
    // budget is kept back.
    static constexpr std::int64_t ProvisionalAllowanceMs = 10;
    // Alpha of the provisional uniform shade (level ground at the default sun
    // gives 107).
    static constexpr int ProvisionalAlpha = 110;
    // Height of the progress strip along the bottom of the view.
    static constexpr int ProgressHeight = 5;
    // Steps of the computation; Finished also when it was abandoned.
    static constexpr int Finished = 8;
    // Output rows the resampling and the shading do between two looks at
    // the budget.
    static constexpr int RowsPerPass = 16;

    // A clock in milliseconds (tests drive their own).
    using Clock = std::function<std::int64_t()>;
    // Draws the progress strip into the rectangle, done of total.
    using ProgressPainter = std::function<void(QPainter* painter, const QRect& strip, std::int64_t done,
                                               std::int64_t total)>;

    ReliefShading();
    ~ReliefShading();
    ReliefShading(const ReliefShading&) = delete;
    ReliefShading& operator=(const ReliefShading&) = delete;

    // False when it is the current source; otherwise the source is kept (not
    // owned; null for none) and the shading computed anew.
    bool SetElevationSource(GeoElevServer* source);
    GeoElevServer* GetElevationSource() const { return m_source; }
    // A quality outside 0..8 becomes FallbackQuality. Starts anew.
    void SetParameters(bool enabled, double altitude, double azimuth, double zFactor, int quality);
    bool IsEnabled() const { return m_enabled; }
    double GetAltitude() const { return m_altitude; }
    double GetAzimuth() const { return m_azimuth; }
    double GetZFactor() const { return m_zFactor; }
    int GetQuality() const { return m_quality; }
    // Forgets the kept shading and any computation under way.
    void Reset();

    // Shades the server's client rectangle. With printing every step runs at
    // once at full resolution on a state of its own. Otherwise a kept result
    // for the same rectangle and view is blended; else the computation goes
    // on and, when incomplete is given and the budget is spent, the
    // provisional shade is drawn and *incomplete set. False when nothing can
    // be shaded: no painter or server, disabled, no source, an empty client
    // rectangle.
    bool Draw(QPainter* painter, IMapServer* server, bool* incomplete, bool printing);

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Without one the strip is filled with the palette's highlight colour.
    void SetProgressPainter(ProgressPainter painter) { m_progressPainter = std::move(painter); }

    // What the kept computation has reached (tests and the benchmark).
    int GetStep() const { return m_state.step; }
    int GetSampleColumns() const { return m_state.sampleColumns; }
    int GetSampleRows() const { return m_state.sampleRows; }
    int GetSampleSpacing() const { return m_state.spacing; }
    int GetOutputColumns() const { return m_state.outputColumns; }
    int GetOutputRows() const { return m_state.outputRows; }
    // The finished shading bitmap (null until finished).
    const QImage& GetResult() const { return m_state.result; }

    // The alpha of the shading of a 3 × 3 neighbourhood z (rows north to
    // south, columns west to east) for step lengths sx and sy: the darkness
    // of the slope under the sun, 0..255.
    static int ShadeAlpha(const double z[3][3], double sx, double sy, double altitude, double azimuth,
                          double zFactor);

    // What a sample of the grid holds: a height of the source, nothing in a
    // void of the source's data (filled from its neighbours), or nothing
    // outside the data (0 m).
    enum SampleKind : std::uint8_t { SampleHeight, SampleVoid, SampleOutside, SampleFilled };

    // Gives every void sample of the grid (rows × columns, [row][column],
    // kinds alike) a height from the samples around it, ring by ring from
    // the samples with heights: the mean of the midpoints of opposite
    // neighbours where there are such pairs, else the least-squares plane
    // through the heights within two samples, else the mean of the
    // neighbours. A plane so stays a plane. Voids out of reach of any height
    // stay at 0 m, as do the samples outside the data. Linear in the grid.
    static void FillVoids(std::vector<double>& samples, std::vector<std::uint8_t>& kinds, int rows, int columns);

    // The bicubic resampling of step 6 over a whole grid: samples (rows ×
    // columns, [row][column]) at (index − 1) × spacing pixels onto an
    // outRows × outColumns grid at (index − 1) × step pixels.
    static std::vector<double> ResampleBicubic(const std::vector<double>& samples, int rows, int columns,
                                               int spacing, int outRows, int outColumns, int step);

private:
    struct RenderState {
        QImage result; // the finished shading, or null
        Rect client{};
        MapViewState view{};
        int step = 0;
        int cellX = 0;
        int cellY = 0;
        int spacing = 0;
        int pixelStep = 0;
        int interpolation = 0;
        int outputColumns = 0;
        int outputRows = 0;
        int sampleColumns = 0;
        int sampleRows = 0;
        std::vector<double> samples; // [row][column]
        // What each sample holds (SampleKind), made at the first sample
        // without a height; empty while every sample has one.
        std::vector<std::uint8_t> kinds;
        bool anyVoid = false; // a sample lies in a void of the data
        // The bicubic spline: the y slopes at the samples ([row][column]),
        // solved in steps (solved of them done, factors the elimination's);
        // the x and xy slopes of a sample row are solved when an output row
        // first needs them, row r's in half r % 2 of xSlopes.
        std::vector<double> ySlopes;
        std::vector<double> factors;
        int solved = 0;
        std::vector<double> xSlopes;
        int xSlopeRows[2] = {-1, -1};
        // Per output column: the sample column at or left of it and the
        // weights across the cell (four bicubic, one bilinear).
        std::vector<int> cells;
        std::vector<double> weights;
        // The last three resampled output rows, row i at i % 3, and the
        // scratch of one row's resampling.
        std::vector<double> rows;
        std::vector<double> scratch;
        int row = 0;
        int rowEnd = 0;
        double stepDistanceX = 0.0; // metres of one pixel step across
        double stepDistanceY = 0.0; // and down
        QImage bitmap;
        std::int64_t samplesDone = 0;
        std::int64_t samplesTotal = 0;
    };

    // Runs the steps from where the state stands; with incomplete, stops
    // after the budget with the provisional shade.
    bool Render(RenderState& state, QPainter* painter, IMapServer* server, bool* incomplete, bool printing);
    void RunStep(RenderState& state, QPainter* painter, IMapServer* server, bool printing);
    void StepStart(RenderState& state, IMapServer* server, bool printing);
    void StepSpacing(RenderState& state, IMapServer* server);
    void StepSize(RenderState& state);
    void StepSampleRow(RenderState& state, IMapServer* server);
    void StepPrepareShade(RenderState& state);
    void StepShade(RenderState& state);
    void StepBlend(RenderState& state, QPainter* painter);
    void DrawProvisional(const RenderState& state, QPainter* painter);
    static void BlendResult(const RenderState& state, const QImage& image, QPainter* painter);
    std::int64_t Now() const;

    GeoElevServer* m_source = nullptr;
    bool m_enabled = true;
    double m_altitude = 65.0;
    double m_azimuth = 315.0;
    double m_zFactor = 2.0;
    int m_quality = 8;
    // Kept back from the budget for the provisional shade: the time the last
    // one took.
    std::int64_t m_provisionalMs = ProvisionalAllowanceMs;
    RenderState m_state;
    Clock m_clock;
    ProgressPainter m_progressPainter;
};
