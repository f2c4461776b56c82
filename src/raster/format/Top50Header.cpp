/*
 * Loads a sheet's header and converts between its pixels, geographic coordinates and tile
 * positions. Load parses the file into record, then sets up the datum shift and projection, and
 * last the projected position of pixel (0, 0). PixelToGeo goes from pixel to projected metres, to
 * degrees in the sheet's datum and through the shift; GeoToPixel takes the same steps backwards.
 * Polynomial sheets use neither projection nor shift, just the coefficients in the record.
 */
#include "raster/format/Top50Header.h"

#include "geo/calc/DatumShift.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"
#include "raster/format/GeoWrap.h"
#include "raster/format/Top50HeaderIo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double AssumedHeight = 300;  // metres, for the datum shifts
constexpr double Wgs84A = 6378137;
constexpr double Wgs84F = 0.0033528106647474805;
constexpr double BesselA = 6377397.155;
constexpr double BesselF = 0.003342773182174806;

bool FinitePositive(double v)
{
    return std::isfinite(v) && v > 0;
}

double Polynomial(const double* c, int count, double x, double y)
{
    // The order of the terms fixes what each coefficient means. A count of 3 uses 1, x and y;
    // coefficients past the tenth are ignored.
    const double terms[10] = {1, x, y, x * y, x * x, y * y, x * x * y, x * y * y, x * x * x, y * y * y};
    double sum = 0;
    for (int i = 0; i < count && i < 10; ++i)
        sum += c[i] * terms[i];
    return sum;
}

bool IsGridProjection(std::uint32_t projection)
{
    return projection == Top50ProjUtm || projection == Top50ProjGaussKrueger || projection == Top50ProjLambert
        || projection == Top50ProjBmn || projection == Top50ProjWebMercator;
}

std::string Format(const char* format, double value)
{
    char text[64];
    // Text longer than 63 characters is cut off and still terminated.
    std::snprintf(text, sizeof text, format, value);
    // A locale with a decimal comma must not reach PROJ.
    for (char* p = text; *p; ++p)
        if (*p == ',')
            *p = '.';
    return text;
}

} // namespace

Top50Header::Top50Header()
{
    std::memset(&record, 0, sizeof record);
}

Top50Header::~Top50Header() = default;

void Top50Header::Release()
{
    projection_.reset();
    datumShift_.reset();
    std::memset(&record, 0, sizeof record);
    // GeoToPixel tests invMx_ for zero before it divides by mx_, so it must be cleared along with
    // the rest.
    mx_ = my_ = invMx_ = invMy_ = x0_ = y0_ = 0;
}

bool Top50Header::Load(const std::wstring& path)
{
    // Released first, so a failed load leaves an empty header and not the previous sheet's.
    Release();
    std::string bytes;
    if (ReadRegularFile(WideToPath(path), MaxTop50HeaderFileBytes, bytes) != RegularFileRead::Ok)
        return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The order matters: SetupPixelOrigin may have to project a reference point, which needs the
    // projection from SetupProjection.
    if (!ReadTop50Header(record, data, data + bytes.size()) || !SetupProjection() || !SetupPixelOrigin()) {
        Release();
        return false;
    }
    return true;
}

// Starts with a space so that it can be appended to a parameter list as it is. Potsdam and MGI
// share an ellipsoid; they differ in the shift chosen in SetupProjection.
std::string Top50Header::EllipsoidParameter() const
{
    switch (record.datum) {
    case Top50DatumWgs84: return " +ellps=WGS84";
    case Top50DatumPotsdam:
    case Top50DatumMgi: return " +ellps=bessel";
    case Top50DatumEtrs89: return " +ellps=GRS80";
    default: return "";
    }
}

bool Top50Header::SetupProjection()
{
    projection_.reset();
    datumShift_.reset();
    // These sheets succeed with no projection and no shift, so a polynomial's result is passed on
    // unshifted.
    if (record.mapKind == Top50KindLegend || record.projection == Top50ProjPolynomial)
        return true;

    // Each shift is built from the sheet's ellipsoid to WGS84: PixelToGeo runs it forward,
    // GeoToPixel inverse. Other datums get none, and their coordinates pass through unchanged.
    switch (record.datum) {
    case Top50DatumPotsdam:
        datumShift_ = std::make_unique<Molodensky>(BesselA, BesselF, Wgs84A, Wgs84F, 606, 23, 413);
        break;
    case Top50DatumMgi:
        datumShift_ = std::make_unique<Molodensky>(BesselA, BesselF, Wgs84A, Wgs84F, 596, 87, 473);
        break;
    case Top50DatumEtrs89:
        datumShift_ = std::make_unique<Molodensky>(Wgs84A, 0.003352810681182319, Wgs84A, Wgs84F, 0, 0, 0);
        break;
    default:
        break;
    }

    const std::string ellps = EllipsoidParameter();
    const int m = record.meridian;
    std::string params;
    switch (record.projection) {
    case Top50ProjUtm:
        params = "+proj=utm" + ellps + " +zone=" + std::to_string(m);
        break;
    case Top50ProjGaussKrueger:
        // The strip number is put in front of the digits 500000: meridian 9 gives strip 3 and a
        // false easting of 3500000.
        params = "+proj=tmerc" + ellps + " +lon_0=" + std::to_string(m) + " +x_0=" + std::to_string(m / 3) + "500000";
        break;
    case Top50ProjLambert:
        params = "+proj=lcc" + ellps + " +lon_0=" + Format("%lf", record.lambertMeridian)
            + " +lat_1=" + Format("%lf", record.lambertParallel1) + " +lat_2=" + Format("%lf", record.lambertParallel2);
        break;
    case Top50ProjBmn:
        params = "+proj=tmerc +y_0=-5000000" + ellps;
        // The strips lie 3 degrees and 300 km of false easting apart; a meridian other than these
        // three fails the load. InProjectedRange repeats the false eastings, so both places must
        // change together.
        if (m == 28)
            params += " +lon_0=10.333333 +x_0=150000";
        else if (m == 31)
            params += " +lon_0=13.333333 +x_0=450000";
        else if (m == 34)
            params += " +lon_0=16.333333 +x_0=750000";
        else
            return false;
        break;
    case Top50ProjWebMercator:
        params = "+proj=merc +a=6378137 +lon_0=" + std::to_string(m);
        break;
    default:
        return false;
    }
    projection_ = CreateProjection(params);
    return projection_ != nullptr;
}

bool Top50Header::SetupPixelOrigin()
{
    if (record.mapKind == Top50KindLegend || record.projection == Top50ProjPolynomial)
        return true;
    // The count comes from the file and may exceed the array.
    const std::uint32_t count = std::min<std::uint32_t>(record.refPointCount, Top50HeaderRecord::MaxRefPoints);
    if (count == 0)
        return false;
    const double cx = record.width / 2.0;
    const double cy = record.height / 2.0;
    const Top50RefPoint* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < count; ++i) {
        const Top50RefPoint& p = record.refPoints[i];
        const double dx = p.pixelX - cx;
        const double dy = p.pixelY - cy;
        const double d = dx * dx + dy * dy;
        // The first point is taken whatever its distance, so nearest is not null after the loop.
        // On a tie the earlier point stays.
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }

    if (record.mapKind == Top50KindElevation) {
        mx_ = record.gridEast;
        my_ = record.gridNorth;
    } else if (record.projection == Top50ProjLambert) {
        // Metres per pixel from the map scale: 1:50,000 at 10 pixels per millimetre gives 50000 /
        // 10000 = 5 metres.
        mx_ = my_ = record.scale / (record.pixelsPerMm * 1000);
    } else {
        mx_ = record.metresPerPixelEast;
        my_ = record.metresPerPixelNorth;
    }
    // Refuses zero, negative and NaN sizes before they are used as divisors.
    if (!FinitePositive(mx_) || !FinitePositive(my_))
        return false;
    invMx_ = 1 / mx_;
    invMy_ = 1 / my_;

    const double px = nearest->pixelX;
    const double py = nearest->pixelY;
    const double c1 = nearest->first;
    const double c2 = nearest->second;
    // The reference point in the sheet's projected coordinates.
    double X = c1;
    // Coordinates already in the sheet's grid are used as they stand; the cases below replace them
    // where they are not.
    double Y = c2;
    switch (nearest->kind) {
    case Top50CoordUtm:
    case Top50CoordBmn:
        break;
    case Top50CoordLatLon:
        // The point holds latitude first, while ProjectForward takes longitude first. The negated
        // test also refuses NaN.
        if (!(std::fabs(c1) <= 90 && std::fabs(c2) <= 180) || !ProjectForward(projection_.get(), c2, c1, X, Y))
            return false;
        break;
    case Top50CoordGk: {
        // The limit of 2e9 keeps the cast to int below within range.
        if (record.projection != Top50ProjGaussKrueger || !std::isfinite(c1) || std::fabs(c1) > 2e9)
            break;
        // The millions digit of the easting names the strip: 4400000 lies in strip 4. On a sheet
        // with meridian 9 (strip 3) the point goes through strip 4's projection to degrees and
        // from there into the sheet's own.
        const int strip = static_cast<int>(c1) / 1000000;
        if (strip == record.meridian / 3)
            break;
        const ProjPtr neighbour = CreateProjection("+proj=tmerc" + EllipsoidParameter() + " +lon_0="
                                                  + std::to_string(strip * 3) + " +x_0=" + std::to_string(strip) + "500000");
        double lon, lat, nx, ny;
        // If either step fails, X and Y keep the raw values, which the range check below then
        // judges.
        if (ProjectInverse(neighbour.get(), c1, c2, lon, lat) && ProjectForward(projection_.get(), lon, lat, nx, ny)) {
            X = nx;
            Y = ny;
        }
        break;
    }
    default:
        return false;
    }
    // A reference point outside the projection's range places the sheet
    // nowhere on the earth (PROJ's inverse still answers, with any position).
    if (!InProjectedRange(X, Y))
        return false;
    // Pixel rows grow southwards and northings northwards, hence the plus for y: a point at row
    // 100 with northing 5500000 and 5 metres per pixel puts row 0 at 5500500.
    x0_ = X - px * mx_;
    y0_ = py * my_ + Y;
    return std::isfinite(x0_) && std::isfinite(y0_);
}

bool Top50Header::InProjectedRange(double X, double Y) const
{
    constexpr double Km = 1000;
    constexpr double HalfTurn = M_PI * Wgs84A;
    // Transverse Mercator grids: eastings within 500 km of the false easting
    // (a zone or strip and the overlap into its neighbours that sheets of a
    // whole country use), northings up to a pole; the header names no
    // hemisphere, so southern sheets carry negative northings.
    const auto grid = [&](double falseEasting, double falseNorthing) {
        // The limits are inclusive, and NaN fails both comparisons.
        return std::fabs(X - falseEasting) <= 500 * Km && std::fabs(Y - falseNorthing) <= 10000 * Km;
    };
    const int m = record.meridian;
    switch (record.projection) {
    case Top50ProjUtm: return grid(500 * Km, 0);
    // Meridian 9 gives a false easting of 3500 km, so eastings from 3000 to 4000 km pass. The
    // integer division must match the one in SetupProjection.
    case Top50ProjGaussKrueger: return grid((m / 3) * 1000 * Km + 500 * Km, 0);
    case Top50ProjBmn: return grid(m == 28 ? 150 * Km : m == 31 ? 450 * Km : 750 * Km, -5000 * Km);
    case Top50ProjLambert:
        return std::fabs(X) <= 2 * HalfTurn && std::fabs(Y) <= 2 * HalfTurn;
    case Top50ProjWebMercator:
        // A turn either way from the sheet's central meridian; up to about
        // 89.4 degrees of latitude.
        return std::fabs(X) <= 2 * HalfTurn && std::fabs(Y) <= 2 * HalfTurn;
    default: return false;
    }
}

bool Top50Header::PixelToGeo(double x, double y, double& longitude, double& latitude, bool unbounded) const
{
    // Width and height themselves are already outside. Written as a negation so that NaN is
    // refused too.
    if (!unbounded && !(x >= 0 && y >= 0 && x < record.width && y < record.height))
        return false;
    double lon, lat;
    if (IsGridProjection(record.projection)) {
        const double X = x * mx_ + x0_;
        const double Y = y0_ - y * my_;
        // Checked even when unbounded, because the inverse would answer for a point far off the
        // grid as well.
        if (!InProjectedRange(X, Y) || !ProjectInverse(projection_.get(), X, Y, lon, lat))
            return false;
    } else if (record.projection == Top50ProjPolynomial && record.coefficientRows == 4 && record.coefficientsPerRow > 0) {
        // Coefficient rows 0 and 1 give latitude and longitude from a pixel; GeoToPixel uses rows
        // 2 and 3 for the way back.
        lat = Polynomial(record.coefficients[0], record.coefficientsPerRow, x, y);
        lon = Polynomial(record.coefficients[1], record.coefficientsPerRow, x, y);
        if (!std::isfinite(lat) || !std::isfinite(lon))
            return false;
    } else {
        return false;
    }
    ClampLatLon(lat, lon);
    if (datumShift_) {
        // The shift works in radians and needs a height, which a pixel does not have, so the
        // assumed one is used.
        double lamda = lon * M_PI / 180;
        double phi = lat * M_PI / 180;
        double h = AssumedHeight;
        if (!datumShift_->Forward(lamda, phi, h))
            return false;
        lon = lamda * 180 / M_PI;
        lat = phi * 180 / M_PI;
    }
    longitude = lon;
    latitude = lat;
    return true;
}

bool Top50Header::GeoToPixel(double longitude, double latitude, double& x, double& y, bool unbounded) const
{
    double lon = longitude;
    double lat = latitude;
    // The shift is undone first, because the projection and the coefficients expect the sheet's
    // own datum.
    if (datumShift_) {
        double lamda = lon * M_PI / 180;
        double phi = lat * M_PI / 180;
        double h = AssumedHeight;
        if (!datumShift_->Inverse(lamda, phi, h))
            return false;
        lon = lamda * 180 / M_PI;
        lat = phi * 180 / M_PI;
    }
    double px, py;
    if (IsGridProjection(record.projection)) {
        double X, Y;
        if (!projection_ || invMx_ == 0 || !ProjectForward(projection_.get(), lon, lat, X, Y))
            return false;
        px = (X - x0_) / mx_;
        // Mirrors the origin's formula: with y0_ at 5500500 and 5 metres per pixel, northing
        // 5500000 gives row 100.
        py = (y0_ - Y) / my_;
    } else if (record.projection == Top50ProjPolynomial && record.coefficientRows == 4 && record.coefficientsPerRow > 0) {
        px = Polynomial(record.coefficients[2], record.coefficientsPerRow, lon, lat);
        py = Polynomial(record.coefficients[3], record.coefficientsPerRow, lon, lat);
    } else {
        return false;
    }
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    // An unbounded call skips this and may return negative pixels or ones past the edge.
    if (!unbounded && (px < 0 || py < 0 || px >= record.width || py >= record.height))
        return false;
    x = px;
    y = py;
    return true;
}

bool Top50Header::PixelToTile(int x, int y, int& column, int& row, int& index) const
{
    // The tile size is checked here because it divides below.
    if (x < 0 || y < 0 || x >= record.width || y >= record.height || record.tileWidth < 1 || record.tileHeight < 1)
        return false;
    column = x / record.tileWidth;
    row = y / record.tileHeight;
    // Position of the pixel within its tile, counted row by row. With 200 by 200 tiles, pixel
    // (300, 10) lies in column 1, row 0, at 100 + 200 * 10 = 2100.
    index = x % record.tileWidth + record.tileWidth * (y % record.tileHeight);
    return true;
}
