#pragma once

struct Top50HeaderRecord;

// One calibration point: a position and the picture pixel it lies on (x to
// the right, y down from the top-left corner).
struct GeoRefPoint {
    double latitude;
    double longitude;
    int x;
    int y;
};

// Error codes of the geo-reference constructors.
enum GeoRefError : int {
    GeoRefOk = 0,
    GeoRefBadArguments = 1,  // no points, a bad order or meridian, PROJ refused
    GeoRefSingular = 2,      // too few points, or points that fix no fit
    GeoRefBadPoints = 3,     // a position out of range, or no extent to fit
};

// Ties the pixels of a picture to geographic positions. Every conversion
// fails while the object is not valid.
class IGeoRef {
public:
    virtual ~IGeoRef() = default;
    virtual bool IsValid() const = 0;
    // 3 Web Mercator, 1 polynomial (0 when its arguments were refused).
    virtual int GetType() const = 0;
    virtual bool PixelToGeo(int x, int y, double* latitude, double* longitude) const = 0;
    virtual bool GeoToPixel(double latitude, double longitude, int* x, int* y) const = 0;
    // Writes projection, reference points and pixel size into a sheet header
    // whose scale the caller has filled in.
    virtual bool FillSheetHeader(Top50HeaderRecord* header) const = 0;
    virtual unsigned GetRefPointCount() const = 0;
    virtual bool GetRefPoint(unsigned i, double* latitude, double* longitude, int* x, int* y) const = 0;
    virtual const GeoRefPoint* GetRefPoints() const = 0;
    // Scale denominator at 96 dots per inch; 0 when it cannot be given.
    virtual double GetScale() const = 0;
};
