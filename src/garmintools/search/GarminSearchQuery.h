#pragma once

#include "garmintools/search/GarminIndex.h"

#include <cstdint>
#include <functional>
#include <string>

// The find text of the Garmin map search page: its search kind, the name
// patterns it carries and the address and postcode queries it splits into.
class GarminSearchQuery {
public:
    enum Kind : std::int32_t { Text = 0, HexType = 1, TypeFilter = 2, Address = 3, Postcode = 4 };

    // " - Text Search", " - Hex Search", ...
    static const wchar_t* TitleSuffix(Kind kind);

    // A name pattern: text in quotes must equal a name, other text occur in
    // it; compared in lower case, then with the name transliterated to ASCII.
    class Expression : public GarminIndex::Expression {
    public:
        void Set(const std::wstring& text);
        bool IsEmpty() const override { return pattern_.empty(); }
        bool Match(const std::wstring& text) const override { return MatchText(text.data(), text.size()); }
        bool MatchText(const wchar_t* characters, std::size_t length) const;
        bool IsExact() const { return exact_; }
        const std::wstring& GetPattern() const { return pattern_; }

    protected:
        bool exact_ = false;
        std::wstring pattern_;  // lower case
    };

    // A postcode pattern: white space counts neither in it nor in a name.
    class ZipExpression : public Expression {
    public:
        void Set(const std::wstring& text);
        bool Match(const std::wstring& text) const override;
    };

    struct AddressQuery {
        Expression country;
        Expression city;
        Expression street;
        ZipExpression postcode;
        std::int32_t houseNumber = AddressResult::NoHouseNumber;
    };

    // "Country, City, Street Number" (three or four parts; "\," is a comma
    // inside a part).
    static bool ParseAddress(const std::wstring& text, AddressQuery& query);
    // "zip: [Country,] Postcode".
    static bool ParsePostcode(const std::wstring& text, AddressQuery& query);

    // Classifies a find text: a type filter expression (as the filter
    // judges it), "0x" and a hexadecimal type code below 0xFFFFFFFF, a
    // postcode query, an address query, else a text search in lower case.
    struct Classification {
        Kind kind = Text;
        std::uint32_t hexValue = 0;
        std::wstring text;  // the lower-cased search text of a text search
        AddressQuery query;
    };
    static Classification Classify(const std::wstring& text,
                                   const std::function<bool(const std::wstring&)>& isTypeFilter);

    // White space removed at both ends.
    static std::wstring Trim(const std::wstring& text);
    static std::wstring Lower(const std::wstring& text);
};
