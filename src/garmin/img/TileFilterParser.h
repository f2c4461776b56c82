#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The language of tile filter texts: BOX terms that keep the tiles touching
// a box, NOT terms that cut the tiles lying inside one.
//
//     filter := nothing | "BOX" ":" term { "," ( term | "BOX" ":" term ) }
//     term   := [ "NOT" ] latitude "," longitude "," latitude "," longitude
//
// Latitudes lie in -90..90, longitudes in -180..180; "//" and "/* */"
// comments and blanks may stand between tokens. Keywords are upper case.
class TileFilterParser {
public:
    enum TokenKind { Identifier, Number, Comma, Minus, Plus, Colon, Comment, End, OpenComment, Invalid };

    struct Token {
        TokenKind kind = End;
        std::wstring text;
        double value = 0.0;
        std::size_t start = 0;
    };

    // A box, north-west corner first; a box across the 180th meridian
    // becomes two.
    struct Term {
        bool negated = false;
        double north = 0.0, west = 0.0, south = 0.0, east = 0.0;
    };

    // Parses the text; on success errorPosition (when given) receives the
    // text's length and the terms are built; on failure it receives the
    // position of the offending token and there are no terms.
    bool Parse(const std::wstring& text, std::size_t* errorPosition = nullptr);
    const std::vector<Term>& GetTerms() const { return terms_; }

    // The next token from the current position (comments skipped).
    Token NextToken();

private:
    enum InstructionCode { BoxKeyword = 0, TermStart = 1, Latitude = 2, Longitude = 3, EndOfFilter = 4 };
    struct Instruction {
        InstructionCode code;
        double value;
    };

    bool ParseGroup();
    bool ParseTerm();
    bool ParseCoordinate(InstructionCode code, double limit);
    bool Fail();
    void Advance() { token_ = NextToken(); }
    void BuildTerms();

    std::wstring text_;
    std::size_t pos_ = 0;
    Token token_;
    std::size_t errorPosition_ = 0;
    std::vector<Instruction> instructions_;
    std::vector<Term> terms_;
};
