#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A decoded label and the raw record it came from (the label bytes, a POI
// record or a road record), or null.
class GarminLabel {
public:
    std::wstring text;
    const std::uint8_t* raw = nullptr;

    void Clear()
    {
        text.clear();
        raw = nullptr;
    }

    // Splits at the first character 0x1D; false when the text is empty or
    // has none.
    bool Split(std::wstring& after, std::wstring& before) const;

    // A highway shield at the start of the text: kind is its first character
    // (1 to 6), textStart the index of the shield text and shieldEnd the
    // index of the first space after it, or the text's length. False for an
    // empty text or one that starts with no shield kind.
    bool ParseShield(unsigned& kind, std::size_t& textStart, std::size_t& shieldEnd) const;
};
