#pragma once

// The text the lists copy for a spreadsheet ("Copy CSV"): the separator from
// its setting, fields that a spreadsheet reads back cell for cell, and the
// user's decimal separator in numbers.

#include <string>
#include <utility>

// The setting "CopyCsvSeparator" with the two-character sequences \t, \r and
// \n (backslash and letter) replaced, in this order, by TAB, CR and LF.
std::wstring ExpandCsvSeparator(const std::wstring& setting);

// The field as it goes into the text: unchanged, unless it holds the
// separator, a double quote, CR or LF; then in double quotes with every
// inner quote doubled, so that the columns after it stay in place.
std::wstring QuoteCsvField(const std::wstring& text, const std::wstring& separator);

// A number's text written in the "C" format with the user's decimal
// separator instead of its decimal point.
std::wstring LocaliseDecimalPoint(std::wstring text, wchar_t decimalPoint);

// Collects the lines of a copy: every field is followed by the separator;
// lines are separated by CR LF.
class CsvWriter {
public:
    explicit CsvWriter(std::wstring separator) : m_separator(std::move(separator)) {}

    // Starts a new line: CR LF before it unless it is the first one begun.
    // (Texts without a line break at their end.)
    void BeginLine();
    // A field and the separator.
    void AddField(const std::wstring& text);
    // Ends the current line with CR LF (texts whose every line ends so).
    void EndLine() { m_text += L"\r\n"; }

    const std::wstring& GetSeparator() const { return m_separator; }
    const std::wstring& GetText() const { return m_text; }

private:
    std::wstring m_separator;
    std::wstring m_text;
    bool m_lineStarted = false;
};
