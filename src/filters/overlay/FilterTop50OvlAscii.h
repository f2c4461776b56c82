#pragma once

#include "filters/core/Filter.h"

#include <string>
#include <vector>

// Top50 overlays in their INI text form (Windows-1252): an "[Overlay]"
// section with the number of symbols, a section "[Symbol n]" per symbol and
// a "[MapLage]" section that says which map the overlay lies on. Line symbols
// come in as tracks, circles as waypoints, and a text names the waypoint
// nearest to it. The map section of the last file read is kept and written
// again by the export.
class FilterTop50OvlAscii : public Filter {
public:
    // The kept map section holds at most this many UTF-16 characters, each
    // line counted with a terminator and the whole with one more.
    static constexpr std::size_t MapSectionCapacity = 512;

    explicit FilterTop50OvlAscii(DeviceTraits* traits = nullptr);

    // Forgets the kept map section.
    void Reset() override { mapLines_.clear(); }
    // Reads the file (cannot open or read: 2; no "Symbols" value or a
    // negative one, an incomplete text, line or circle symbol, a line of
    // fewer than two points, a number that does not parse: 4). Only the
    // sections that exist are visited, in number order. The content is
    // cleared and named after the file first; the kept map section changes
    // only on success.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Writes a text and a circle per named waypoint, a circle per unnamed
    // one, and a line per route and track, then the kept map section; control
    // characters of names are written as blanks. The file is replaced only
    // when it was written whole (cannot create: 2; failure while writing: 5).
    // A point off the globe, which the reader would refuse with the whole
    // file, is not written: 5, and the detail names the point
    // (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // The "[Overlay]" section has a "Symbols" value of 0 or more. The text is
    // read once, up to its first NUL byte, and only until that value is found.
    bool Probe(const wchar_t* path) override;
    std::unique_ptr<Filter> Clone() const override;

    // Line symbols become routes instead of tracks.
    void SetLinesAsRoutes(bool routes) { linesAsRoutes_ = routes; }
    bool GetLinesAsRoutes() const { return linesAsRoutes_; }

    // The kept lines of the map section, as "key=value" texts.
    const std::vector<std::wstring>& GetMapLines() const { return mapLines_; }

    // Reads the text (Windows-1252) into the content; false (content as far
    // as it got) at the first fault. mapLines receives the map section.
    // On failure stop (when given) points at the name of the section that
    // cannot be read, or at the start of the text without an overlay section.
    bool ParseText(std::string_view text, ProjectContent& content, std::vector<std::wstring>& mapLines,
                   const char** stop = nullptr) const;
    // The whole file for the content and the map lines, with CR LF line ends.
    static std::string WriteText(const ProjectContent& content, const std::vector<std::wstring>& mapLines);

private:
    std::vector<std::wstring> mapLines_;
    bool linesAsRoutes_ = false;
};
