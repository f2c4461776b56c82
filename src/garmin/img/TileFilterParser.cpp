/*
 * Turns a filter text into boxes in two passes. The first checks the grammar with token_ as its
 * single token of lookahead and writes a flat list of instructions; only when the whole text has
 * parsed does BuildTerms replay that list into terms. ParseGroup, ParseTerm and ParseCoordinate
 * expect token_ on their first token and, on success, leave it on the one after their last. The
 * first failure ends the parse.
 */
#include "garmin/img/TileFilterParser.h"

#include <utility>

namespace {

bool IsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Significant digits a number may have.
constexpr int MaxDigits = 16;

} // namespace

// Moves pos_ past the token it answers, except for End, Invalid and OpenComment: these leave it at
// the token's start, so a further call gives the same token again.
TileFilterParser::Token TileFilterParser::NextToken()
{
    for (;;) {
        while (pos_ < text_.size() && (text_[pos_] == L' ' || text_[pos_] == L'\t'))
            ++pos_;
        Token token;
        // Set anew after each skipped comment, so start names the token itself and not the blanks
        // or comments before it.
        token.start = pos_;
        if (pos_ >= text_.size()) {
            token.kind = End;
            return token;
        }
        const wchar_t c = text_[pos_];
        if (IsLetter(c)) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_])))
                ++pos_;
            token.kind = Identifier;
            token.text = text_.substr(start, pos_ - start);
            return token;
        }
        if (IsDigit(c) || c == L'.') {
            const std::size_t start = pos_;
            double value = 0;
            int digits = 0;
            bool point = false;
            int fraction = 0;
            double scale = 1;
            bool valid = true;
            while (pos_ < text_.size() && (IsDigit(text_[pos_]) || (text_[pos_] == L'.' && !point))) {
                const wchar_t d = text_[pos_];
                if (d == L'.') {
                    point = true;
                } else if (!point) {
                    // Leading zeros do not count: 007 has one significant digit, and 0.5 has none
                    // before the point.
                    if (digits > 0 || d != L'0')
                        ++digits;
                    if (digits > MaxDigits)
                        valid = false;
                    value = value * 10 + (d - L'0');
                } else {
                    ++fraction;
                    scale /= 10;
                    // A zero alone never breaks the limit, so 1.5 may be written with many
                    // trailing zeros; a nonzero digit counts together with all places before it.
                    if (d != L'0' && digits + fraction > MaxDigits)
                        valid = false;
                    value += (d - L'0') * scale;
                }
                ++pos_;
            }
            token.kind = valid ? Number : Invalid;
            token.value = value;
            token.text = text_.substr(start, pos_ - start);
            if (!valid)
                pos_ = start;
            return token;
        }
        if (c == L'/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == L'/') {
            while (pos_ < text_.size() && text_[pos_] != L'\r' && text_[pos_] != L'\n')
                ++pos_;
            continue;
        }
        if (c == L'/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == L'*') {
            const std::size_t close = text_.find(L"*/", pos_ + 2);
            if (close == std::wstring::npos) {
                token.kind = OpenComment;
                return token;
            }
            pos_ = close + 2;
            continue;
        }
        switch (c) {
        case L',':
            token.kind = Comma;
            break;
        case L'-':
            token.kind = Minus;
            break;
        case L'+':
            token.kind = Plus;
            break;
        case L':':
            token.kind = Colon;
            break;
        default:
            token.kind = Invalid;
            return token;  // the position stays on it
        }
        token.text = std::wstring(1, c);
        ++pos_;
        return token;
    }
}

// Takes the position from token_, so it must be called before the offending token is advanced
// over.
bool TileFilterParser::Fail()
{
    errorPosition_ = token_.start;
    return false;
}

// The sign is a token of its own, so blanks may stand between it and the number. The limit is
// compared before the sign is applied, which makes the range symmetric: with a limit of 90, -90
// passes and -91 fails.
bool TileFilterParser::ParseCoordinate(InstructionCode code, double limit)
{
    double sign = 1;
    if (token_.kind == Minus || token_.kind == Plus) {
        sign = token_.kind == Minus ? -1 : 1;
        Advance();
    }
    if (token_.kind != Number || token_.value > limit)
        return Fail();
    instructions_.push_back({code, sign * token_.value});
    Advance();
    return true;
}

// Writes one TermStart and then a latitude and a longitude for each of two corners, the fixed
// pattern BuildTerms relies on. What follows the second longitude is left for Parse to judge.
bool TileFilterParser::ParseTerm()
{
    bool negated = false;
    if (token_.kind == Identifier && token_.text == L"NOT") {
        negated = true;
        Advance();
    }
    instructions_.push_back({TermStart, negated ? 1.0 : 0.0});
    for (int corner = 0; corner < 2; ++corner) {
        if (corner > 0) {
            if (token_.kind != Comma)
                return Fail();
            Advance();
        }
        if (!ParseCoordinate(Latitude, 90))
            return false;
        if (token_.kind != Comma)
            return Fail();
        Advance();
        if (!ParseCoordinate(Longitude, 180))
            return false;
    }
    return true;
}

bool TileFilterParser::ParseGroup()
{
    if (token_.kind != Identifier || token_.text != L"BOX")
        return Fail();
    instructions_.push_back({BoxKeyword, 0});
    Advance();
    if (token_.kind != Colon)
        return Fail();
    Advance();
    // NOT may stand right after the colon too, since ParseTerm looks for it.
    return ParseTerm();
}

bool TileFilterParser::Parse(const std::wstring& text, std::size_t* errorPosition)
{
    text_ = text;
    pos_ = 0;
    errorPosition_ = 0;
    instructions_.clear();
    terms_.clear();
    Advance();
    bool ok = true;
    if (token_.kind != End) {
        ok = ParseGroup();
        while (ok && token_.kind == Comma) {
            Advance();
            // The token after a comma decides between a further term and a new BOX. A trailing
            // comma meets End here and fails with the error position at the end of the text.
            const bool term = token_.kind == Number || token_.kind == Minus || token_.kind == Plus ||
                (token_.kind == Identifier && token_.text == L"NOT");
            if (term)
                ok = ParseTerm();
            else if (token_.kind == Identifier && token_.text == L"BOX")
                ok = ParseGroup();
            else
                ok = Fail();
        }
        // The loop also ends on a token that is no comma: in BOX:50,10,40,20 30 the error position
        // is that of the 30.
        if (ok && token_.kind != End)
            ok = Fail();
    }
    if (!ok) {
        instructions_.clear();
        if (errorPosition)
            *errorPosition = errorPosition_;
        return false;
    }
    // An empty text gets this instruction alone, so it parses successfully and yields no terms.
    instructions_.push_back({EndOfFilter, 0});
    if (errorPosition)
        *errorPosition = text_.size();
    BuildTerms();
    return true;
}

// Does no checks of its own, as it runs only on the instructions of a text that parsed. The terms
// keep the order of the text, which TileFilter::Excludes depends on.
void TileFilterParser::BuildTerms()
{
    bool negated = false;
    double lat = 0;
    int points = 0;
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    for (const Instruction& in : instructions_) {
        switch (in.code) {
        case BoxKeyword:
            negated = false;
            points = 0;
            break;
        case TermStart:
            negated = in.value != 0;
            points = 0;
            break;
        case Latitude:
            lat = in.value;
            break;
        case Longitude:
            // A latitude waits in lat until its longitude arrives; points then tells whether the
            // pair is the first or the second corner.
            if (points == 0) {
                lat1 = lat;
                lon1 = in.value;
                points = 1;
                break;
            }
            lat2 = lat;
            lon2 = in.value;
            points = 0;
            // The corner with the larger latitude gives the west longitude.
            if (lat1 < lat2) {
                std::swap(lat1, lat2);
                std::swap(lon1, lon2);
            }
            // With the corners in order, a west longitude above the east one means the box crosses
            // the 180th meridian. 10,170,-10,-170 becomes a box from 170 to 180 and one from -180
            // to -170, both with the same negated flag.
            if (lon1 > lon2) {
                terms_.push_back({negated, lat1, lon1, lat2, 180.0});
                terms_.push_back({negated, lat1, -180.0, lat2, lon2});
            } else {
                terms_.push_back({negated, lat1, lon1, lat2, lon2});
            }
            break;
        case EndOfFilter:
            break;
        }
    }
}
