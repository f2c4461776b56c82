/*
 * Holds a constant table of geodetic datums and tells how many rows there are, which row has a
 * given index, and where the WGS-84 row stands. Each row stores differences from WGS 84, and the
 * getters of EllipsoidParams turn them into axes and flattening: Adindan's dA of -112.145 gives
 * 6378137 + 112.145 = 6378249.145 m, and its dF of -0.54750714 raises the flattening by
 * 0.000054750714. A datum's index is its position here, so inserting, removing or moving a row
 * changes the index of others. The table is never written, so calls may come in any order.
 */
#include "geo/calc/DatumTable.h"

#include <cwctype>
#include <string_view>

namespace {

// Datum, ellipsoid, dA, dF, dX, dY, dZ.
const EllipsoidParams kDatums[] = {
    {L"Adindan", L"Clarke 1880", -112.145, -0.54750714, -166, -15, 204},
    {L"Afgooye", L"Krassovsky", -108, 0.00480795, -43, -163, 45},
    {L"Ain El Abd 1970", L"International", -251, -0.14192702, -150, -251, -2},
    {L"Alaska (NAD-27)", L"Clarke 1866", -69.4, -0.37264639, -5, 135, 172},
    {L"Alaska/Canada NAD-27", L"Clarke 1866", -69.4, -0.37264639, -9, 151, 185},
    {L"Anna 1 Astro 1965", L"Australian National", -23, -0.00081204, -491, -22, 435},
    {L"ARC-1950 mean", L"Clarke 1880", -112.145, -0.54750714, -143, -90, -294},
    {L"ARC-1960 mean", L"Clarke 1880", -112.145, -0.54750714, -160, -8, -300},
    {L"Ascension Island '58", L"International", -251, -0.14192702, -207, 107, 52},
    {L"Astro B4 Sor.Atoll", L"International", -251, -0.14192702, 114, -116, -333},
    {L"Astro Beacon \"E\"", L"International", -251, -0.14192702, 145, 75, -272},
    {L"Astro Pos 71/4", L"International", -251, -0.14192702, -320, 550, -494},
    {L"Astronomic Stn. '52", L"International", -251, -0.14192702, 124, -234, -25},
    {L"Australian Geodetic 1984", L"Australian National", -23, -0.00081204, -134, -48, 149},
    {L"Austria", L"Bessel 1841", 739.845, 0.10037483, 577.326, 90.129, 463.919},
    {L"Bahamas (NAD-27)", L"Clarke 1866", -69.4, -0.37264639, -4, 154, 178},
    {L"Bellevue (IGN)", L"International", -251, -0.14192702, -127, -769, 472},
    {L"Bermuda 1957", L"Clarke 1866", -69.4, -0.37264639, -73, 213, 296},
    {L"Bogota Observatory", L"International", -251, -0.14192702, 307, 304, -318},
    {L"Bukit Rimpah", L"Bessel 1841", 739.845, 0.10037483, -384, 664, -48},
    {L"Camp Area Astro", L"International", -251, -0.14192702, -104, -129, 239},
    {L"Campo Inchauspe", L"International", -251, -0.14192702, -148, 136, 90},
    {L"Canada Mean (NAD27)", L"Clarke 1866", -69.4, -0.37264639, -10, 158, 187},
    {L"Canal Zone (NAD27)", L"Clarke 1866", -69.4, -0.37264639, 0, 125, 201},
    {L"Canton Island 1966", L"International", -251, -0.14192702, 298, -304, -375},
    {L"Cape", L"Clarke 1880", -112.145, -0.54750714, -136, -108, -292},
    {L"Cape Canaveral mean", L"Clarke 1866", -69.4, -0.37264639, -2, 150, 181},
    {L"Carribean (NAD27)", L"Clarke 1866", -69.4, -0.37264639, -7, 152, 178},
    {L"Carthage", L"Clarke 1880", -112.145, -0.54750714, -263, 6, 431},
    {L"Central America (NAD27)", L"Clarke 1866", -69.4, -0.37264639, 0, 125, 194},
    {L"Chatham 1971", L"International", -251, -0.14192702, 175, -38, 113},
    {L"Chua Astro", L"International", -251, -0.14192702, -134, 229, -29},
    {L"Corrego Alegre", L"International", -251, -0.14192702, -206, 172, -6},
    {L"Corrego Alegre (Provisional)", L"International", -251, -0.14192702, -206, 172, -6},
    {L"Cuba (NAD27)", L"Clarke 1866", -69.4, -0.37264639, -9, 152, 178},
    {L"Cyprus", L"International", -251, -0.14192702, -104, -101, -140},
    {L"Djakarta(Batavia)", L"Bessel 1841", 739.845, 0.10037483, -377, 681, -50},
    {L"DOS 1968", L"International", -251, -0.14192702, 230, -199, -752},
    {L"Easter lsland 1967", L"International", -251, -0.14192702, 211, 147, 111},
    {L"Egypt", L"International", -251, -0.14192702, -130, -117, -151},
    {L"European 1950", L"International", -251, -0.14192702, -87, -96, -120},
    {L"European 1950 mean", L"International", -251, -0.14192702, -87, -98, -121},
    {L"European 1979 mean", L"International", -251, -0.14192702, -86, -98, -119},
    {L"ETRS89", L"GRS80", 0, -0.0000001643, 0, 0, 0},
    {L"Finnish Nautical Chart", L"International", -251, -0.14192702, -78, -231, -97},
    {L"France (NTF)", L"Clarke 1880", -112.145, -0.54750714, -168, -60, 320},
    {L"Gandajika Base", L"International", -251, -0.14192702, -133, -321, 50},
    {L"Geodetic Datum '49", L"International", -251, -0.14192702, 84, -22, 209},
    {L"Ghana", L"WGS-84", 0, 0, 0, 0, 0},
    {L"Greenland (NAD27)", L"Clarke 1866", -69.4, -0.37264639, 11, 114, 195},
    {L"Guam 1963", L"Clarke 1866", -69.4, -0.37264639, -100, -248, 259},
    {L"Gunung Segara", L"Bessel 1841", 739.845, 0.10037483, -403, 684, 41},
    {L"Gunung Serindung 1962", L"WGS-84", 0, 0, 0, 0, 0},
    {L"GUX 1 Astro", L"International", -251, -0.14192702, 252, -209, -751},
    {L"Herat North", L"International", -251, -0.14192702, -333, -222, 114},
    {L"Hjorsey 1955", L"International", -251, -0.14192702, -73, 46, -86},
    {L"Hong Kong 1963", L"International", -251, -0.14192702, -156, -271, -189},
    {L"Hu-Tzu-Shan", L"International", -251, -0.14192702, -634, -549, -201},
    {L"Indian", L"Everest", 860.655, 0.28361368, 289, 734, 257},
    {L"Iran", L"International", -251, -0.14192702, -117, -132, -164},
    {L"Ireland 1965", L"Modified Airy", 796.811, 0.11960023, 506, -122, 611},
    {L"ISTS 073 Astro '69", L"International", -251, -0.14192702, 208, -435, -229},
    {L"Johnston Island '61", L"International", -251, -0.14192702, 191, -77, -204},
    {L"Kandawala", L"Everest", 860.655, 0.28361368, -97, 787, 86},
    {L"Kerguelen Island", L"International", -251, -0.14192702, 145, -187, 103},
    {L"Kertau '48", L"Modified Everest", 832.937, 0.28361368, -11, 851, 5},
    {L"L.C. 5 Astro", L"Clarke 1866", -69.4, -0.37264639, 42, 124, 147},
    {L"La Reunion", L"International", -251, -0.14192702, 94, -948, -1262},
    {L"Liberia 1964", L"Clarke 1880", -112.145, -0.54750714, -90, 40, 88},
    {L"Luzon", L"Clarke 1866", -69.4, -0.37264639, -133, -77, -51},
    {L"Mahe 1971", L"Clarke 1880", -112.145, -0.54750714, 41, -220, -134},
    {L"Marco Astro", L"International", -251, -0.14192702, -289, -124, 60},
    {L"Masirah Is. (Nahrwan)", L"Clarke 1880", -112.145, -0.54750714, -247, -148, 369},
    {L"Massawa", L"Bessel 1841", 739.845, 0.10037483, 639, 405, 60},
    {L"Merchich", L"Clarke 1880", -112.145, -0.54750714, 31, 146, 47},
    {L"Mexico (NAD27)", L"Clarke 1866", -69.4, -0.37264639, -12, 130, 190},
    {L"Midway Astro '61", L"International", -251, -0.14192702, 912, -58, 1227},
    {L"Mindanao", L"Clarke 1866", -69.4, -0.37264639, -133, -79, -72},
    {L"Minna", L"Clarke 1880", -112.145, -0.54750714, -92, -93, 122},
    {L"Montjong Lowe", L"WGS-84", 0, 0, 0, 0, 0},
    {L"Nahrwan", L"Clarke 1880", -112.145, -0.54750714, -231, -196, 482},
    {L"Naparima BWI", L"International", -251, -0.14192702, -2, 374, 172},
    {L"North America '83", L"GRS 80", 0, -0.00000016, 0, 0, 0},
    {L"North America 1927 mean", L"Clarke 1866", -69.4, -0.37264639, -8, 160, 176},
    {L"Observatorio 1966", L"International", -251, -0.14192702, -425, -169, 81},
    {L"Old Egyptian", L"Helmert 1906", -63, 0.00480795, -130, 110, -13},
    {L"Old Hawaiian mean", L"Clarke 1866", -69.4, -0.37264639, 89, -279, -183},
    {L"Old Hawaiian Kauai", L"Clarke 1866", -69.4, -0.37264639, 45, -290, -172},
    {L"Old Hawaiian Maui", L"Clarke 1866", -69.4, -0.37264639, 65, -290, -190},
    {L"Old Hawaiian Oahu", L"Clarke 1866", -69.4, -0.37264639, 56, -284, -181},
    {L"Oman", L"Clarke 1880", -112.145, -0.54750714, -346, -1, 224},
    {L"Ordnance Survey of Great Britain '36", L"Airy", 573.604, 0.11960023, 375, -111, 431},
    {L"Pico De Las Nieves", L"International", -251, -0.14192702, -307, -92, 127},
    {L"Pitcairn Astro '67", L"International", -251, -0.14192702, 185, 165, 42},
    {L"Potsdam Rauenberg DHDN", L"Bessel 1841", 739.845, 0.10037483, 606, 23, 413},
    {L"Provisional South American 1956 mean", L"International", -251, -0.14192702, -288, 175, -376},
    {L"Provisional South Chilean 1963", L"International", -251, -0.14192702, 16, 196, 93},
    {L"Puerto Rico", L"Clarke 1866", -69.4, -0.37264639, 11, 72, -101},
    {L"Pulkovo 1942", L"Krassovsky", -108, 0.00480795, 28, -130, -95},
    {L"Qornoq", L"International", -251, -0.14192702, 164, 138, -189},
    {L"Quatar National", L"International", -251, -0.14192702, -128, -283, 22},
    {L"Rome 1940", L"International", -251, -0.14192702, -225, -65, 9},
    {L"S 42", L"Krassovsky", -108, 0.00480795, 28, -121, -77},
    {L"S.E.Asia (Indian)", L"Everest", 860.655, 0.28361368, 173, 750, 264},
    {L"SAD-69/Brazil", L"South American 1969", -23, -0.00081204, -60, -2, -41},
    {L"Santa Braz", L"International", -251, -0.14192702, -203, 141, 53},
    {L"Santo (DOS)", L"International", -251, -0.14192702, 170, 42, 84},
    {L"Sapper Hill '43", L"International", -251, -0.14192702, -355, 16, 74},
    {L"Schwarzeck", L"Bessel 1841 (Namibia)", 653.135, 0.10037483, 616, 97, -251},
    {L"Sicily", L"International", -251, -0.14192702, -97, -88, -135},
    {L"Sierra Leone 1960", L"WGS-84", 0, 0, 0, 0, 0},
    {L"South American 1969 mean", L"South American 1969", -23, -0.00081204, -57, 1, -41},
    {L"South Asia", L"Modified Fischer 1960", -18, 0.00480795, 7, -10, -26},
    {L"Southeast Base", L"International", -251, -0.14192702, -499, -249, 314},
    {L"Southwest Base", L"International", -251, -0.14192702, -104, 167, -38},
    {L"Sweden (RT90)", L"Bessel 1841", 739.845, 0.10037483, 498, -36, 568},
    {L"Swiss (CH1903)", L"Bessel 1841", 739.845, 0.10037483, 674.374, 15.056, 405.346},
    {L"Tananarive Observatory '25", L"International", -251, -0.14192702, -189, -242, -91},
    {L"Thai/Viet (Indian)", L"Everest", 860.655, 0.28361368, 214, 836, 303},
    {L"Timbalai 1948", L"Everest", 860.655, 0.28361368, -689, 691, -45},
    {L"Tokyo mean", L"Bessel 1841", 739.845, 0.10037483, -128, 481, 664},
    {L"Tristan Astro 1968", L"International", -251, -0.14192702, -632, 438, -609},
    {L"Unites Arab Emirates (Nahrwan)", L"Clarke 1880", -112.145, -0.54750714, -249, -156, 381},
    {L"Viti Levu 1916", L"Clarke 1880", -112.145, -0.54750714, 51, 391, -36},
    {L"Wake-Eniwetok '60", L"Hough", -133, -0.14192702, 101, 52, -39},
    {L"WGS-72", L"WGS-72", 2, 0.0003121057, 0, 0, 5},
    {L"WGS-84", L"WGS-84", 0, 0, 0, 0, 0},
    {L"Yacare", L"International", -251, -0.14192702, -155, 171, 37},
    {L"Zanderij", L"International", -251, -0.14192702, -265, 120, -358},
};

// Folds both names to lower case one character at a time, so L"WGS-84" equals L"wgs-84". The
// folding is that of towlower and follows the current C locale. One character is matched with one
// character, so spellings whose upper and lower forms differ in length do not match, and spaces
// and punctuation count.
bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    // The lengths must agree before the loop, because it runs to a.size() and uses the same index
    // in b: a longer a would read past the end of b, and a shorter one would match as a mere
    // prefix.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // towlower works on wint_t, so each wchar_t is converted explicitly. The first difference
        // ends the comparison: L"WGS-72" has the right length for L"wgs-84" but fails at index 4,
        // where 7 meets 8.
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    // Two empty views also get here, since their lengths agree and the loop makes no pass.
    return true;
}

} // namespace

// Dividing the array's bytes by those of one row counts a new row without further changes. This
// holds only while kDatums is a true array here; for a pointer, sizeof would measure the pointer.
// The value is also the index the header gives to the user's own datum, so adding a row moves that
// index up by one.
std::size_t GetDatumCount() { return sizeof kDatums / sizeof kDatums[0]; }

// The strict comparison makes GetDatumCount() itself an invalid index: the user's datum has no row
// here and gets null, so a caller walking a list that includes it must handle that entry
// separately. The index is unsigned, so a negative number converted to it becomes very large and
// gets null too. Any other result points into the static table, stays valid for the whole run and
// must not be deleted.
const EllipsoidParams* GetDatum(std::size_t index) { return index < GetDatumCount() ? &kDatums[index] : nullptr; }

// Searches by name on each call, so the answer stays right when rows are added above. With the
// present rows it is GetDatumCount() - 3, as only Yacare and Zanderij follow, which means nearly
// the whole table is walked each time.
std::size_t GetWgs84DatumIndex()
{
    // The first match wins, so a second row of the same name further down would not be found.
    for (std::size_t i = 0; i < GetDatumCount(); ++i) {
        // Tests the datum name, not the ellipsoid name: Ghana has WGS-84 as its ellipsoid and
        // stands earlier, so a test on ellipsoidName would return Ghana's index. The name is
        // turned into a view that runs to its terminating zero, so no row may have a null
        // datumName.
        if (EqualNoCase(kDatums[i].datumName, L"wgs-84"))
            return i;
    }
    // Not reached while the table has its WGS-84 row. Without it the answer would be index 0,
    // Adindan, which a caller cannot tell from a real match, so that row has to keep its name.
    return 0;
}
