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

// Top50 binary overlays of versions 3.0 and 4.0: the objects of version 2.0
// in other layouts, a header that counts groups and objects, colours as
// 0x00BBGGRR values with the top bit set, and polygons that can be closed.
class FilterTop50Ovl34 : public Filter {
public:
    // Version 3 or 4; any other value gives version 4.
    explicit FilterTop50Ovl34(DeviceTraits* traits = nullptr, int version = 4);

    int GetVersion() const { return version_; }

    void Reset() override {}
    // Reads the header and exactly its groups and objects (cannot open or
    // read: 2; any fault of the layout, a length or count beyond the bytes
    // left among them: 4, and no item is added; the content is cleared and
    // named after the file in any case). Bytes after the last object are not
    // looked at.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // As the version 2.0 export (a way of more than 65,535 points becomes
    // several lines); cannot create: 2, failure while writing: 5, and an
    // existing file is then left as it was. A point off the globe, which the
    // reader would refuse with the whole file, is not written: 5, and the
    // detail names the point (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // The file starts with the signature of the filter's own version.
    bool Probe(const wchar_t* path) override;
    std::unique_ptr<Filter> Clone() const override;

    // "DOMGVCRD Ovlfile V3.0:" or "... V4.0:" and its NUL.
    static std::string_view SignatureOf(int version);

    // The header: 68 bytes, the map name field, 64 bytes.
    class Header {
    public:
        virtual ~Header() = default;
        // The header the export writes for the version (351 bytes for 3,
        // 575 for 4), with the counts of groups and objects.
        virtual void Init(int version);
        // The size at offset 58 below 68 or beyond the bytes left, or a file
        // that ends before the trailing block: false. The signature is not
        // checked.
        virtual bool Read(OverlayByteReader& in);
        virtual bool Write(OverlayByteWriter& out) const;

        std::string start;         // the first 68 bytes
        std::string mapName;       // the map name field (its size is the size at 58 less 68)
        std::string trailer;       // the 64 bytes after it
        std::uint32_t groups = 0;  // offset 31
        std::uint32_t objects = 0; // offset 35
    };

    using Object = OverlayObject;

    // A group record: a 28-byte block with the name length at offset 26,
    // the name and a u32. Read, never written.
    class Group : public Object {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 0; }

        std::uint16_t typeId = 0; // as read
        std::string block;
        std::string name;
        std::uint32_t value = 0;
    };

    // The common part: a 22-byte block (style flags at 16, title length at
    // 20), the title, a flag and, when the flag is not 1, a second text.
    class GraphicObject : public Object {
    public:
        static constexpr std::uint16_t ClosedFlag = 0x1000;

        void InitCommon();
        bool ReadCommon(OverlayByteReader& in);
        void WriteCommon(OverlayByteWriter& out) const;

        std::string block; // 22 bytes
        std::string title;
        std::uint16_t flag = 1;
        std::string secondText;

        std::uint16_t StyleFlags() const;
    };

    // A line (type 23): 20 bytes with the colour at 10 and the point count
    // at 18, then 24 bytes a point.
    class Line : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 23; }

        std::string head; // the fixed part, colour and count included
        std::uint32_t colour = 0;
        std::vector<OverlayPoint> points;

    protected:
        std::size_t headSize_ = 20;
    };
    class Border : public Line {
    public:
        std::uint16_t GetTypeId() const override { return 3; }
    };
    // A polygon (type 4): as a line with 22 fixed bytes.
    class Polygon : public Line {
    public:
        Polygon() { headSize_ = 22; }
        void Init() override;
        std::uint16_t GetTypeId() const override { return 4; }
    };

    // A rectangle (type 5): 54 bytes with the colour at 10 and the position
    // at 30 and 38.
    class Rectangle : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 5; }

        std::string body; // 54 bytes
        std::uint32_t colour = 0;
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

    // A text (type 2): 48 bytes with the text length at 46, then the text.
    class Text : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 2; }

        std::string head;
        std::string text;
    };

    // A bitmap (type 9): 52 bytes with the name length (u32) at 46, then the name.
    class Bitmap : public GraphicObject {
    public:
        void Init() override;
        bool Read(OverlayByteReader& in) override;
        bool Write(OverlayByteWriter& out) const override;
        std::uint16_t GetTypeId() const override { return 9; }

        std::string head;
        std::string name;
    };

    // The drawing object of a type id; null for an id the format does not have.
    static std::unique_ptr<Object> MakeObject(std::uint16_t typeId);

    // Reads the header and its records; false at the first fault.
    // Sets stop (when given) to the offset of the record that cannot be read
    // (0 for the header) when it answers false.
    static bool ReadObjects(std::string_view bytes, std::vector<std::unique_ptr<Object>>& objects,
                            std::size_t* stop = nullptr);
    // The whole file of the version for the content.
    static std::string WriteFile(const ProjectContent& content, int version);

private:
    void ToContent(const std::vector<std::unique_ptr<Object>>& objects, ProjectContent& content) const;
    static void FromContent(const ProjectContent& content, std::vector<std::unique_ptr<Object>>& objects);

    int version_;
};
