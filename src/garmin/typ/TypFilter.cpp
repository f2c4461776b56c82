/*
 * Turns a filter text into type ranges with level bits and answers which of the 16 map levels
 * apply to a type code. The text passes through three stages: NextToken cuts it into tokens, the
 * parse methods check their order and append operations, and Build folds the operations into
 * entries. The parse methods share one token of lookahead, token_, which Parse loads first and
 * which each successful rule leaves on the first token it did not use. GetLevelMask then applies
 * the entries in text order, and that order affects the result.
 */
#include "garmin/typ/TypFilter.h"

#include "geo/base/TextConvert.h"

namespace {

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Sets one bit for each level, both ends included: 2 to 4 gives 0x001C. A start above the end
// gives 0.
std::uint16_t LevelBits(unsigned from, unsigned to)
{
    std::uint16_t bits = 0;
    for (unsigned level = from; level <= to && level < 16; ++level)
        bits = static_cast<std::uint16_t>(bits | (1u << level));
    return bits;
}

} // namespace

bool TypFilter::SetExpression(const std::wstring& text, std::size_t* errorPosition)
{
    std::vector<TypFilterEntry> entries;
    std::size_t position = 0;
    TypFilterParser parser;
    const bool ok = parser.Parse(text, entries, position);
    // A failed parse also drops the entries of the previous expression, so GetLevelMask then
    // returns the default mask for every kind.
    entries_ = ok ? std::move(entries) : std::vector<TypFilterEntry>{};
    if (errorPosition)
        *errorPosition = position;
    return ok;
}

// The default mask survives only if no entry has the kind asked for; after a leading inclusion, a
// code outside all ranges gets 0. With "POI:NOT 5(0-3)" the base is 0xFFFF, so code 5 gets 0xFFF0
// and code 6 keeps 0xFFFF.
std::uint16_t TypFilter::GetLevelMask(std::uint64_t code, TypKind kind) const
{
    std::uint16_t mask = defaultMask_;
    bool first = true;
    for (const TypFilterEntry& entry : entries_) {
        if (entry.kind != kind)
            continue;
        if (first) {
            mask = entry.exclude ? 0xFFFF : 0;
            first = false;
        }
        if (code < entry.typeFrom || code > entry.typeTo)
            continue;
        if (entry.exclude)
            mask = static_cast<std::uint16_t>(mask & ~entry.levels);
        else
            mask = static_cast<std::uint16_t>(mask | entry.levels);
    }
    return mask;
}

// --- parser ---------------------------------------------------------------

TypFilterParser::Token TypFilterParser::NextToken()
{
    for (;;) {
        while (pos_ < text_.size() && (text_[pos_] == L' ' || text_[pos_] == L'\t'))
            ++pos_;
        if (pos_ + 1 < text_.size() && text_[pos_] == L'/' && text_[pos_ + 1] == L'/') {
            while (pos_ < text_.size() && text_[pos_] != L'\r' && text_[pos_] != L'\n')
                ++pos_;
            // The line break itself is no separator: it is read as a token
            // and rejected like any other.
            continue;
        }
        if (pos_ + 1 < text_.size() && text_[pos_] == L'/' && text_[pos_ + 1] == L'*') {
            const std::size_t close = text_.find(L"*/", pos_ + 2);
            if (close == std::wstring::npos) {
                Token token;
                token.kind = Invalid;
                token.start = pos_;
                return token;
            }
            pos_ = close + 2;
            continue;
        }
        break;
    }
    Token token;
    token.start = pos_;
    if (pos_ >= text_.size()) {
        token.kind = End;
        return token;
    }
    const wchar_t c = text_[pos_];
    if (IsLetter(c)) {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && (IsLetter(text_[end]) || IsDigit(text_[end])))
            ++end;
        token.kind = Identifier;
        token.text = text_.substr(pos_, end - pos_);
        pos_ = end;
        return token;
    }
    if (IsDigit(c)) {
        if (c == L'0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == L'x' || text_[pos_ + 1] == L'X')) {
            std::size_t end = pos_ + 2;
            std::uint64_t value = 0;
            while (end < text_.size() && HexNibble(text_[end]) >= 0) {
                value = (value << 4) | static_cast<std::uint64_t>(HexNibble(text_[end]));
                ++end;
                // Stops after a ninth digit, which is enough to make the token Invalid below and
                // keeps value within 36 bits.
                if (end - pos_ - 2 > 8)
                    break;
            }
            const std::size_t digits = end - pos_ - 2;
            token.kind = digits >= 1 && digits <= 8 ? Number : Invalid;
            token.value = value;
            token.text = text_.substr(pos_, end - pos_);
            pos_ = end;
            return token;
        }
        std::size_t end = pos_;
        std::uint64_t value = 0;
        while (end < text_.size() && IsDigit(text_[end])) {
            if (end - pos_ >= 12)
                break;
            value = value * 10 + static_cast<std::uint64_t>(text_[end] - L'0');
            ++end;
        }
        token.kind = end < text_.size() && IsDigit(text_[end]) ? Invalid : Number;
        token.value = value;
        token.text = text_.substr(pos_, end - pos_);
        pos_ = end;
        return token;
    }
    ++pos_;
    switch (c) {
    case L'(': token.kind = OpenParen; break;
    case L')': token.kind = CloseParen; break;
    case L',': token.kind = Comma; break;
    case L'-': token.kind = Minus; break;
    case L':': token.kind = Colon; break;
    // Steps back so that the unknown character is not consumed. Another call would return the same
    // Invalid token, so a caller has to stop at it, as the parse rules do by failing.
    default: token.kind = Invalid; --pos_; break;
    }
    return token;
}

bool TypFilterParser::Fail()
{
    errorPosition_ = token_.start;
    return false;
}

bool TypFilterParser::FailAt(std::size_t position)
{
    errorPosition_ = position;
    return false;
}

bool TypFilterParser::IsKind(const Token& token) const
{
    return token.kind == Identifier && (token.text == L"POI" || token.text == L"PGN" || token.text == L"PLN");
}

// Requires a section first, then takes parts separated by commas. entries is filled only once the
// whole text is accepted; a text of nothing but blanks and comments succeeds with no entries.
bool TypFilterParser::Parse(const std::wstring& text, std::vector<TypFilterEntry>& entries, std::size_t& errorPosition)
{
    text_ = text;
    pos_ = 0;
    ops_.clear();
    entries.clear();
    Advance();
    bool ok = true;
    if (token_.kind != End) {
        ok = ParseSection();
        while (ok && token_.kind == Comma) {
            Advance();
            // After a comma, an identifier other than NOT must open a new section; anything else
            // continues the current kind. In "POI:1,2,PGN:3" the 2 is a point range and PGN starts
            // the polygons.
            if (token_.kind == Identifier && token_.text != L"NOT")
                ok = ParseSection();
            else
                ok = ParseRange();
        }
        if (ok && token_.kind != End)
            ok = Fail();
    }
    if (!ok) {
        errorPosition = errorPosition_;
        ops_.clear();
        return false;
    }
    // Build stores an entry only when a later operation shows that it is complete, so the last one
    // needs this end mark.
    ops_.push_back({EndOp});
    Build(entries);
    errorPosition = token_.start;
    return true;
}

bool TypFilterParser::ParseSection()
{
    if (!IsKind(token_))
        return Fail();
    const TypKind kind = token_.text == L"POI" ? TypKind::Point : token_.text == L"PLN" ? TypKind::Line : TypKind::Polygon;
    ops_.push_back({KindOp, static_cast<std::uint64_t>(kind)});
    Advance();
    if (token_.kind != Colon)
        return Fail();
    Advance();
    return ParseRange();
}

bool TypFilterParser::ParseRange()
{
    bool exclude = false;
    if (token_.kind == Identifier && token_.text == L"NOT") {
        exclude = true;
        Advance();
    }
    // Written for inclusions as well, because this operation is what opens a new entry in Build.
    ops_.push_back({ExcludeOp, exclude ? 1u : 0u});
    if (token_.kind == Minus) {
        Advance();
        if (token_.kind != Number)
            return Fail();
        ops_.push_back({TypeFromOp, 0});
        ops_.push_back({TypeToOp, token_.value});
        Advance();
    } else if (token_.kind == Number) {
        const Token from = token_;
        ops_.push_back({TypeFromOp, from.value});
        Advance();
        if (token_.kind == Minus) {
            Advance();
            // A range that ends below its start covers nothing: an error at
            // its end, or at its start when the end is the open 0xFFFF.
            if (token_.kind == Number) {
                if (token_.value < from.value)
                    return Fail();
                ops_.push_back({TypeToOp, token_.value});
                Advance();
            } else {
                // The open end stands for 0xFFFF, so "0x10000-" would end below its start. token_
                // has already moved past that number, hence the position kept in from.
                if (from.value > 0xFFFF)
                    return FailAt(from.start);
                ops_.push_back({TypeToOp, 0xFFFF});
            }
        }
    } else {
        return Fail();
    }
    if (token_.kind == OpenParen)
        return ParseLevels();
    return true;
}

// Entered on the opening parenthesis. Each part adds its own LevelsOp and Build joins them:
// "(0-2,5)" gives 0x0007 | 0x0020 = 0x0027. An empty list fails, because a level is read before a
// closing parenthesis is accepted.
bool TypFilterParser::ParseLevels()
{
    Advance();
    for (;;) {
        unsigned from = 0;
        unsigned to = 0;
        if (!ParseLevel(from, to))
            return false;
        ops_.push_back({LevelsOp, from, to});
        if (token_.kind == CloseParen) {
            Advance();
            return true;
        }
        if (token_.kind != Comma)
            return Fail();
        Advance();
    }
}

bool TypFilterParser::ParseLevelNumber(unsigned& n)
{
    if (token_.kind != Number || token_.value > 15)
        return Fail();
    n = static_cast<unsigned>(token_.value);
    Advance();
    return true;
}

// Sets both bounds, which are inclusive: "3" gives 3 to 3, "-3" gives 0 to 3 and "3-" gives 3 to
// 15.
bool TypFilterParser::ParseLevel(unsigned& from, unsigned& to)
{
    if (token_.kind == Minus) {
        Advance();
        from = 0;
        return ParseLevelNumber(to);
    }
    if (!ParseLevelNumber(from))
        return false;
    to = from;
    if (token_.kind == Minus) {
        Advance();
        if (token_.kind == Number) {
            if (token_.value < from)
                return Fail(); // a level range that ends below its start
            return ParseLevelNumber(to);
        }
        to = 15;
    }
    return true;
}

// Replays the operations on one entry in progress. For "POI:0x10-0x1F(1,3)" KindOp sets the kind,
// ExcludeOp opens an entry, the type operations set its ends, LevelsOp adds 0x0002 and then
// 0x0008, and EndOp stores it with levels 0x000A.
void TypFilterParser::Build(std::vector<TypFilterEntry>& entries) const
{
    TypKind kind = TypKind::Polygon;
    bool open = false;
    TypFilterEntry entry;
    const auto close = [&] {
        if (!open)
            return;
        // No bits means that the range had no level list, since a parsed level sets at least one;
        // such a range applies to all 16 levels.
        if (entry.levels == 0)
            entry.levels = 0xFFFF;
        entries.push_back(entry);
        open = false;
    };
    for (const Op& op : ops_) {
        switch (op.code) {
        case KindOp:
            close();
            kind = static_cast<TypKind>(op.a);
            break;
        case ExcludeOp:
            close();
            entry = TypFilterEntry{};
            entry.kind = kind;
            entry.exclude = op.a != 0;
            open = true;
            break;
        case TypeFromOp:
            entry.typeFrom = entry.typeTo = op.a;
            break;
        case TypeToOp:
            entry.typeTo = op.a;
            break;
        case LevelsOp:
            entry.levels = static_cast<std::uint16_t>(entry.levels | LevelBits(static_cast<unsigned>(op.a), static_cast<unsigned>(op.b)));
            break;
        case EndOp:
            close();
            break;
        }
    }
}
