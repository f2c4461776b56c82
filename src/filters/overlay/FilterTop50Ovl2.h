#pragma once

#include "filters/core/Filter.h"
#include "filters/overlay/OverlayFile.h"
#include "filters/overlay/OverlayObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OverlayByteReader;
class OverlayByteWriter;

// Top50 binary overlays of version 2.0: a header and drawing objects with
// geographic positions. Lines and polygons come in as tracks, rectangles,
// circles and triangles as waypoints; texts and bitmaps are read and dropped.
// Waypoints go out as circles, routes and tracks as lines.
class FilterTop50Ovl2 : public Filter {
public:
    // "DOMGVCRD Ovlfile V2.0:" and its NUL.
    static constexpr std::string_view Signature{"DOMGVCRD Ovlfile V2.0:\0", 23};

    explicit FilterTop50Ovl2(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // Reads the file (cannot open or read: 2; any fault of the layout, a
    // length or count beyond the bytes left among them: 4, and no item is
    // added; the content is cleared and named after the file in any case).
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Writes the header, a circle per waypoint and a line per route and
    // track (a way of more than 65,535 points as several lines). The file is
    // replaced only when it was written whole (cannot create: 2; failure
    // while writing: 5). A point off the globe, which the reader would
    // refuse with the whole file, is not written: 5, and the detail names
    // the point (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // The file starts with the signature.
    bool Probe(const wchar_t* path) override;
    std::unique_ptr<Filter> Clone() const override;

    // The file header: the signature and the map block.
    class Header {
    public:
        virtual ~Header() = default;
        // The header the export writes (121 bytes).
        virtual void Init();
        // The signature is not checked; a map block size of 96 reads that
        // block, any other size skips that many bytes. False when the file
        // ends before.
        virtual bool Read(OverlayByteReader& in);
        virtual bool Write(OverlayByteWriter& out) const;

        std::string signature;        // 23 bytes as read
        std::uint16_t mapBlockSize = 0;
        std::string mapBlock;         // the block as read or written
    };

    // One record after the header; its type id is read before the object.
    using Object = OverlayObject;

    // The common part of every drawing object: three numbers and, when the
    // third is not 1, a text.
    class GraphicObject : public Object {
    public:
        void InitCommon();
        bool ReadCommon(OverlayByteReader& in);
        void WriteCommon(OverlayByteWriter& out) const;

        std::uint16_t a = 1;
        std::uint16_t b = 1;
        std::uint16_t c = 1;
        std::string commonText;
    };

    // A line (type 23): colour code, two numbers and its points.
    class Line : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 23; }

        std::uint16_t colourCode = 0;
        std::uint16_t value2 = 4;
        std::uint16_t value4 = 1;
        std::vector<OverlayPoint> points;
    };
    class Border : public Line {
    public:
        std::uint16_t GetTypeId() const override { return 3; }
    };
    // The same layout as a line; the file does not say whether it is closed.
    class Polygon : public Line {
    public:
        std::uint16_t GetTypeId() const override { return 4; }
    };

    // A rectangle (type 5): colour code, five numbers and its position.
    class Rectangle : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 5; }

        std::uint16_t colourCode = 0;
        std::uint16_t values[5] = {10, 10, 1, 4, 0}; // body offsets 2 to 10
        double lon = 0.0;
        double lat = 0.0;
    };
    class Circle : public Rectangle {
    public:
        std::uint16_t GetTypeId() const override { return 6; }
    };
    class Triangle : public Rectangle {
    public:
        std::uint16_t GetTypeId() const override { return 7; }
    };

    // A text (type 2): a 28-byte block with the text length at offset 26.
    class Text : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 2; }

        std::string block;
        std::string text;
    };

    // A bitmap (type 9): a 28-byte block with the name length at offset 24.
    class Bitmap : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 9; }

        std::string block;
        std::string name;
    };

    // The object of a type id; null for an id the format does not have.
    static std::unique_ptr<Object> MakeObject(std::uint16_t typeId);

    // Reads header and objects from the bytes. False at the first fault.
    // Sets stop (when given) to the offset of the record that cannot be read
    // (0 for the header) when it answers false.
    static bool ReadObjects(std::string_view bytes, std::vector<std::unique_ptr<Object>>& objects,
                            std::size_t* stop = nullptr);
    // The whole file for the content.
    static std::string WriteFile(const ProjectContent& content);

private:
    void ToContent(const std::vector<std::unique_ptr<Object>>& objects, ProjectContent& content) const;
    static void FromContent(const ProjectContent& content, std::vector<std::unique_ptr<Object>>& objects);
};
