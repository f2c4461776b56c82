#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OverlayByteReader;
class OverlayByteWriter;
class ProjectContent;

// One record of a binary overlay after the header; its type id is read
// before the object. The binary versions differ in the layout of each
// object, not in how the records follow one another.
class OverlayObject {
public:
    virtual ~OverlayObject() = default;
    // The values the export writes.
    virtual void Init() = 0;
    // The common part and the body; false when the bytes end before.
    virtual bool Read(OverlayByteReader& in) = 0;
    // Type id, common part and body.
    virtual bool Write(OverlayByteWriter& out) const = 0;
    virtual std::uint16_t GetTypeId() const = 0;
};

using OverlayObjects = std::vector<std::unique_ptr<OverlayObject>>;

// The drawing object of a type id in the layout's own classes: 2 text,
// 3 border, 4 polygon, 5 rectangle, 6 circle, 7 triangle, 9 bitmap, 23 line;
// null for any other id.
template <class Layout>
std::unique_ptr<OverlayObject> MakeOverlayObject(std::uint16_t typeId)
{
    switch (typeId) {
    case 2: return std::make_unique<typename Layout::Text>();
    case 3: return std::make_unique<typename Layout::Border>();
    case 4: return std::make_unique<typename Layout::Polygon>();
    case 5: return std::make_unique<typename Layout::Rectangle>();
    case 6: return std::make_unique<typename Layout::Circle>();
    case 7: return std::make_unique<typename Layout::Triangle>();
    case 9: return std::make_unique<typename Layout::Bitmap>();
    case 23: return std::make_unique<typename Layout::Line>();
    default: return nullptr;
    }
}

// Writes the objects of type id 0 (groups) first, then the others, each in
// the order given.
void WriteOverlayObjects(const OverlayObjects& objects, OverlayByteWriter& out);

// The start of a binary import: clears the content and names it after the
// file, reads the file and parses its records. The parser sets stop to the
// offset of the record it could not read. Answers the filter error code: 0,
// 2 (empty path, cannot open or read; the content is then left alone for an
// empty path), 3 (the file is empty) or 4 (the parser failed). With detail,
// a failure puts there what its code does not say (see
// Filter::GetLastErrorDetail): the system's reason, that the file is empty,
// or the byte where reading stopped.
int LoadOverlayObjects(const std::wstring& path, ProjectContent& content,
                       const std::function<bool(std::string_view bytes, OverlayObjects& objects, std::size_t* stop)>& parse,
                       OverlayObjects& objects, std::wstring* detail = nullptr);
