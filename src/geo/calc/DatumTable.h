#pragma once

#include <cstddef>

// One geodetic datum: its ellipsoid given as the difference from WGS 84
// (dA in metres, dF in units of 1e-4, both WGS 84 minus the ellipsoid) and
// the shift of its centre to WGS 84 (WGS 84 minus local, metres).
struct EllipsoidParams {
    const wchar_t* datumName;
    const wchar_t* ellipsoidName;
    double dA;
    double dF;
    double dX;
    double dY;
    double dZ;

    double GetSemiMajorAxis() const { return 6378137.0 - dA; }
    double GetFlattening() const { return 0.0033528106647474805 - dF / 10000.0; }
    double GetSemiMinorAxis() const { return (1.0 - GetFlattening()) * GetSemiMajorAxis(); }
    double GetInverseFlattening() const { return 1.0 / GetFlattening(); }
};

// The built-in datums in list order; the rows are followed in lists by the
// user's own datum ("User", index GetDatumCount()).
std::size_t GetDatumCount();
// Null for an index outside the table.
const EllipsoidParams* GetDatum(std::size_t index);
// The row named "WGS-84" (compared ignoring case).
std::size_t GetWgs84DatumIndex();
