#pragma once

#include <cstdint>
#include <string>

class TypFile;

// The TYP styles an analysis uses: the built-in ones, those of the map's own
// TYP subfile, or those of a TYP file.
enum class AnalysisTypMode { BuiltIn = 0, FromMap = 1, External = 2 };

// What the analysis window asks of its user while a report runs; the
// default answers are those of a user who cancels.
class MapAnalysisHost {
public:
    virtual ~MapAnalysisHost() = default;
    // Tiles finished of all tiles while types are counted; false cancels.
    virtual bool Progress(unsigned /*done*/, unsigned /*all*/) { return true; }
    // The bounding box text (a tile filter expression); false when cancelled.
    virtual bool AskBox(std::wstring& /*text*/) { return false; }
    // Where the map's TYP data go, suggested is the map path with ".typ";
    // false when no name was chosen.
    virtual bool AskTypSavePath(const std::wstring& /*suggested*/, std::wstring& /*path*/) { return false; }
    // The folder the images go to; false when cancelled.
    virtual bool AskOutputFolder(std::wstring& /*folder*/) { return false; }
    // The field whose path failed should take the focus.
    virtual void FocusMapPath() {}
    virtual void FocusTypPath() {}
};

// The reports of the Garmin map analysis window: each opens its own map set
// (never the one the map view shows) and closes it at the end, and writes
// plain text. Every failure is a line of the report.
class GarminMapAnalysis {
public:
    // The two path fields and what stands in for them when they are empty.
    struct Paths {
        std::wstring mapField;
        std::wstring typField;
        std::wstring currentMap;
        std::wstring currentTyp;
        AnalysisTypMode mode = AnalysisTypMode::FromMap;

        const std::wstring& EffectiveMap() const { return mapField.empty() ? currentMap : mapField; }
        const std::wstring& EffectiveTyp() const { return typField.empty() ? currentTyp : typField; }
    };

    static const wchar_t* TypModeName(AnalysisTypMode mode);

    // The type counts of the map, all of them or only those without a style.
    static std::wstring ListElements(const Paths& paths, bool undefinedOnly, MapAnalysisHost& host);
    // The names of the tiles, sorted.
    static std::wstring ListTiles(const Paths& paths, MapAnalysisHost& host);
    // The tiles in a box the host asks for; the map field is used as typed.
    static std::wstring ListBoundingBoxTiles(const Paths& paths, MapAnalysisHost& host);
    // Each subdivision's header bounds against the extent of its objects;
    // the map field is used as typed.
    static std::wstring ListSubdivBoundaries(const Paths& paths, MapAnalysisHost& host);
    // Writes the map's first TYP subfile where the host says.
    static std::wstring ExtractTyp(const Paths& paths, MapAnalysisHost& host);
    // Writes the bitmaps of the map's embedded TYP data (fromMap) or of the
    // TYP file as BMP files into the folder the host picks.
    static std::wstring ExtractImages(const Paths& paths, bool fromMap, MapAnalysisHost& host);

    // The bounding box text's check: empty message when it parses, else the
    // text of the syntax error.
    static std::wstring CheckBoxText(const std::wstring& text);
    // The label with the nine characters file names may not hold and the
    // control characters made "_".
    static std::wstring CleanLabel(const std::wstring& label);
    // Writes the images of the TYP data into the folder and reports them;
    // the number of failures.
    static unsigned WriteTypImages(const TypFile& typ, const std::wstring& folder, std::wstring& report);
};
