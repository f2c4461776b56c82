/*
 * Fits calibration points with polynomials in both directions and evaluates them to convert
 * between pixels and positions. The constructor checks the input, picks the number of terms and
 * calls Solve twice, each call filling two rows of sets_. The conversions then only evaluate these
 * rows, and the header export copies them. Everything hangs on valid_, which is set once at the
 * end of construction.
 */
#include "raster/georef/GeoRefPolynomial.h"

#include "geo/base/Geodesy.h"
#include "raster/format/Top50HeaderRecord.h"
#include "raster/georef/GeoRefPoints.h"

#include <linalg.h>

#include <algorithm>
#include <cmath>

namespace {

void Terms(double u, double v, double* t)
{
    t[0] = 1;
    t[1] = u;
    t[2] = v;
    t[3] = u * v;
    t[4] = u * u;
    t[5] = v * v;
    t[6] = u * u * v;
    t[7] = u * v * v;
    t[8] = u * u * u;
    t[9] = v * v * v;
}

// Uses only the first k terms; u and v must come in the order the coefficients were solved with.
double Evaluate(const double* c, int k, double u, double v)
{
    double t[10];
    Terms(u, v, t);
    double sum = 0;
    for (int i = 0; i < k; ++i)
        sum += c[i] * t[i];
    return sum;
}

} // namespace

GeoRefPolynomial::GeoRefPolynomial(const GeoRefPoint* points, unsigned count, unsigned order, int* error)
{
    // Each return carries an error code, and valid_ is derived from it in one place. Refused input
    // leaves type_ at 0 and no points, while a singular fit keeps both, yet GetRefPointCount then
    // still reports 0.
    const int code = [&] {
        if (!points || count == 0 || order < 1 || order > 3)
            return static_cast<int>(GeoRefBadArguments);
        if (!georef::PointsInRange(points, count))
            return static_cast<int>(GeoRefBadPoints);
        type_ = 1;
        points_.assign(points, points + count);
        order_ = order;
        // For example, order 1 gives 3 terms from 3 points but 4 from 5 points. Order 2 needs at
        // least 6 points and order 3 at least 10, otherwise there are fewer equations than
        // unknowns.
        k_ = order == 1 ? (count < 4 ? 3 : 4) : order == 2 ? 6 : 10;
        if (count < static_cast<unsigned>(k_))
            return static_cast<int>(GeoRefSingular);
        std::vector<double> px, py, lon, lat;
        for (const GeoRefPoint& p : points_) {
            px.push_back(p.x);
            py.push_back(p.y);
            lon.push_back(p.longitude);
            lat.push_back(p.latitude);
        }
        // The inverse is a separate fit, not an algebraic inversion, so a pixel converted to a
        // position and back may not land exactly on itself. Here u is the longitude and v the
        // latitude, and GeoToPixel must keep that order.
        if (!Solve(px, py, lat, lon, sets_[0], sets_[1]) || !Solve(lon, lat, px, py, sets_[2], sets_[3]))
            return static_cast<int>(GeoRefSingular);
        return static_cast<int>(GeoRefOk);
    }();
    valid_ = code == GeoRefOk;
    if (error)
        *error = code;
}

bool GeoRefPolynomial::Solve(const std::vector<double>& u, const std::vector<double>& v, const std::vector<double>& b,
                             const std::vector<double>& b2, double* c, double* c2) const
{
    const auto n = static_cast<alglib::ae_int_t>(u.size());
    const alglib::ae_int_t k = k_;
    // The columns are scaled to a largest entry of 1, so that the test for
    // a singular system does not depend on the units of the terms.
    alglib::real_2d_array a;
    a.setlength(n, k);
    double scale[10] = {};
    for (alglib::ae_int_t i = 0; i < n; ++i) {
        double t[10];
        Terms(u[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i)], t);
        for (alglib::ae_int_t j = 0; j < k; ++j) {
            a(i, j) = t[j];
            scale[j] = std::max(scale[j], std::fabs(t[j]));
        }
    }
    for (alglib::ae_int_t j = 0; j < k; ++j) {
        // A column of zeros, such as the u term when every x is 0, cannot fix its coefficient and
        // would be divided by 0 below.
        if (!(scale[j] > 0) || !std::isfinite(scale[j]))
            return false;
        for (alglib::ae_int_t i = 0; i < n; ++i)
            a(i, j) /= scale[j];
    }
    alglib::real_1d_array tau;
    // The factorisation overwrites a, and both unpack calls read a together with tau. The normal
    // equations are avoided, since they would square the condition number.
    alglib::rmatrixqr(a, n, k, tau);
    alglib::real_2d_array q, r;
    alglib::rmatrixqrunpackq(a, n, k, tau, k, q);
    alglib::rmatrixqrunpackr(a, n, k, r);

    double largest = 0;
    for (alglib::ae_int_t i = 0; i < k; ++i)
        largest = std::max(largest, std::fabs(r(i, i)));
    // A tiny diagonal entry means that a column nearly depends on the ones before it. Three points
    // on one line do this to the columns 1, u and v. The negated test also refuses NaN.
    for (alglib::ae_int_t i = 0; i < k; ++i)
        if (!(std::fabs(r(i, i)) > 1e-10 * largest))
            return false;

    // Both right-hand sides share one factorisation. For each, the product of transposed Q and the
    // values is formed, then R is solved from the last row up, as each row needs the coefficients
    // after it.
    for (int which = 0; which < 2; ++which) {
        const std::vector<double>& rhs = which == 0 ? b : b2;
        double* out = which == 0 ? c : c2;
        double qtb[10] = {};
        for (alglib::ae_int_t j = 0; j < k; ++j)
            for (alglib::ae_int_t i = 0; i < n; ++i)
                qtb[j] += q(i, j) * rhs[static_cast<std::size_t>(i)];
        for (alglib::ae_int_t j = k - 1; j >= 0; --j) {
            double s = qtb[j];
            for (alglib::ae_int_t m = j + 1; m < k; ++m)
                s -= r(j, m) * out[m];
            out[j] = s / r(j, j);
        }
        // Undoes the column scaling: if u was divided by 2000 and its coefficient came out as 6,
        // the real one is 6 / 2000 = 0.003.
        for (alglib::ae_int_t j = 0; j < k; ++j)
            out[j] /= scale[j];
        // FillSheetHeader copies all ten entries of a row, so the unused ones must be 0.
        for (alglib::ae_int_t j = k; j < 10; ++j)
            out[j] = 0;
    }
    return true;
}

bool GeoRefPolynomial::PixelToGeo(int x, int y, double* latitude, double* longitude) const
{
    if (!valid_)
        return false;
    if (latitude)
        *latitude = Evaluate(sets_[0], k_, x, y);
    if (longitude)
        *longitude = Evaluate(sets_[1], k_, x, y);
    return true;
}

bool GeoRefPolynomial::GeoToPixel(double latitude, double longitude, int* x, int* y) const
{
    if (!valid_)
        return false;
    // Both pixels are computed before either is stored, so a failure leaves the caller's values
    // untouched.
    int px, py;
    // 12.9 becomes 12 and -0.9 becomes 0.
    if (!georef::ToPixel(std::trunc(Evaluate(sets_[2], k_, longitude, latitude)), px)
        || !georef::ToPixel(std::trunc(Evaluate(sets_[3], k_, longitude, latitude)), py))
        return false;
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

bool GeoRefPolynomial::FillSheetHeader(Top50HeaderRecord* header) const
{
    if (!valid_ || !header)
        return false;
    georef::FillPoints(points_, *header);
    header->projection = Top50ProjPolynomial;
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 10; ++i)
            header->coefficients[s][i] = sets_[s][i];
    header->coefficientsPerRow = static_cast<std::int16_t>(k_);
    header->coefficientRows = 4;
    return true;
}

bool GeoRefPolynomial::GetRefPoint(unsigned i, double* latitude, double* longitude, int* x, int* y) const
{
    return georef::GetPoint(points_, valid_, i, latitude, longitude, x, y);
}

double GeoRefPolynomial::GetScale() const
{
    if (!valid_ || points_.size() < 2)
        return 0;
    // The box around all points gives two opposite corners whose ground distance is compared with
    // their distance in pixels.
    int l = points_[0].x, r = l, t = points_[0].y, b = t;
    for (const GeoRefPoint& p : points_) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    // Halving ends in at most 32 steps for pixels of the int range.
    for (int step = 0; step < 64; ++step) {
        const double d = std::sqrt(double(b - t) * (b - t) + double(r - l) * (r - l));
        if (d < 10)
            return 0;
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        if (!PixelToGeo(l, t, &lat1, &lon1) || !PixelToGeo(r, b, &lat2, &lon2))
            return 0;
        // From 180 degrees on, the shortest line could run the other way round the globe and be
        // too short, so a smaller box is tried.
        if (std::fabs(lon1 - lon2) < 180) {
            GeodesicSolution solution;
            if (!SolveInverse(solution, lon1, lat1, lon2, lat2, GeodesyMethod::Ellipsoid))
                return 0;
            // Metres per pixel times 96 pixels per inch over 0.0254 metres per inch: 5000 m across
            // 1000 pixels give 5 * 96 / 0.0254, about 18898.
            return solution.distance / d * 96 / 0.0254;
        }
        r /= 2;
        b /= 2;
    }
    return 0;
}
