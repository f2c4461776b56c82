#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which object types are drawn at which map levels. The text names a kind
// and ranges of type codes, each optionally with the levels (0 to 15) at
// which the types show:
//
//     filter := nothing | section { "," ( range | section ) }
//     section := ( "POI" | "PGN" | "PLN" ) ":" range
//     range := [ "NOT" ] types [ "(" level { "," level } ")" ]
//     types := n | n "-" | n "-" n | "-" n        (an open end is 0 or 0xFFFF)
//     level := n | n "-" | n "-" n | "-" n        (each n at most 15)
//
// A range of types or levels must not end below its start.
//
// Numbers are decimal (up to 12 digits) or "0x" with 1 to 8 hex digits.
// Blanks, tabs, "//" comments to the end of the line and "/* */" comments may
// stand between tokens; keywords are upper case; a line break is an error.
// The first range of a kind decides the base: an inclusion starts from no
// level, an exclusion from all; each range then adds or removes its levels
// for the codes it covers. Kinds that the text does not name keep the
// default mask.
enum class TypKind { Polygon = 0, Line = 1, Point = 2 };

struct TypFilterEntry {
    TypKind kind = TypKind::Polygon;
    bool exclude = false;
    std::uint64_t typeFrom = 0;
    std::uint64_t typeTo = 0;
    std::uint16_t levels = 0;
};

class TypFilter {
public:
    explicit TypFilter(std::uint16_t defaultMask = 0xFFFF) : defaultMask_(defaultMask) {}

    // Replaces the entries. On a syntax error the entries are left empty and
    // errorPosition (when given) is the start of the offending token; on
    // success it is the text's length.
    bool SetExpression(const std::wstring& text, std::size_t* errorPosition = nullptr);

    std::uint16_t GetLevelMask(std::uint64_t code, TypKind kind) const;

    const std::vector<TypFilterEntry>& GetEntries() const { return entries_; }
    std::uint16_t GetDefaultMask() const { return defaultMask_; }

private:
    std::uint16_t defaultMask_;
    std::vector<TypFilterEntry> entries_;
};

// The parser behind TypFilter: reads the text token by token into a list of
// operations and builds the entries from them.
class TypFilterParser {
public:
    enum TokenKind { Identifier, Number, OpenParen, CloseParen, Comma, Minus, Colon, End, Invalid };

    struct Token {
        TokenKind kind = End;
        std::wstring text;
        std::uint64_t value = 0;
        std::size_t start = 0;
    };

    bool Parse(const std::wstring& text, std::vector<TypFilterEntry>& entries, std::size_t& errorPosition);

private:
    enum OpCode { KindOp, ExcludeOp, TypeFromOp, TypeToOp, LevelsOp, EndOp };
    struct Op {
        OpCode code;
        std::uint64_t a = 0;
        std::uint64_t b = 0;
    };

    Token NextToken();
    void Advance() { token_ = NextToken(); }
    bool ParseSection();
    bool ParseRange();
    bool ParseLevels();
    bool ParseLevel(unsigned& from, unsigned& to);
    bool ParseLevelNumber(unsigned& n);
    bool IsKind(const Token& token) const;
    bool Fail();
    bool FailAt(std::size_t position);
    void Build(std::vector<TypFilterEntry>& entries) const;

    std::wstring text_;
    std::size_t pos_ = 0;
    Token token_;
    std::size_t errorPosition_ = 0;
    std::vector<Op> ops_;
};
