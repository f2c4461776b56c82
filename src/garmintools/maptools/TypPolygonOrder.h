#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GarminTyp;
class TypFile;

// One polygon type of a TYP file's draw order.
struct PolygonOrderItem {
    std::int64_t order = 0;  // draw level, from 0
    std::int64_t type = 0;   // standard polygon type, 1 to 255
    std::wstring name;       // the style's name after the TYP file applied; may be empty
};

// The polygon draw order of a TYP file as rows in ascending level, the
// moves of the order editor, and writing the levels into the "Polygon"
// sections of a MapTk project file.
class TypPolygonOrder {
public:
    using Rows = std::vector<PolygonOrderItem>;

    // The standard types of the draw order; a separator raises the level,
    // records with a subtype mask are left out. Names from the styles.
    static Rows ReadDrawOrder(const TypFile& typ, const GarminTyp& styles);
    // Opens the TYP file and reads its draw order; false when it cannot be
    // opened (the rows stay as they were).
    static bool ReadTypFile(const std::wstring& path, Rows& rows);

    // Move the selected row one place; the new selection.
    static int MoveUp(Rows& rows, int selected);
    static int MoveDown(Rows& rows, int selected);

    // Sets key d to n in the first section [s] (ended by [e]) whose body has
    // the line "k = v"; false when there is no such section. Byte text.
    static bool SetSectionKey(std::string& text, const std::string& s, const std::string& e, const std::string& k,
        const std::string& v, const std::string& d, const std::string& n);

    enum class WriteResult { Written, NoItems, EmptyPath, CannotRead, CannotWrite };
    // Writes every row's level into the project file; missing gets the types
    // whose section was not found. The file is replaced only after the new
    // text was written whole; its line ends (CR LF or LF) stay.
    static WriteResult WriteProject(const std::wstring& path, const Rows& rows, std::vector<std::int64_t>& missing);
    // ", " between entries, a line break before the 11th, 21st ... entry.
    static std::wstring MissingTypesText(const std::vector<std::int64_t>& types);
    // The message box text of a result; empty for Written.
    static const wchar_t* ResultText(WriteResult result);
};
