/*
 * Turns a stored setting into a separator and fields into delimited lines; CsvWriter passes each
 * field through QuoteCsvField before appending it and the separator.
 */
#include "ui/core/CsvText.h"

namespace {

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::wstring::npos) {
        text.replace(at, what.size(), with);
        // Continuing behind the inserted text keeps a replacement from being searched again.
        at += with.size();
    }
}

} // namespace

std::wstring ExpandCsvSeparator(const std::wstring& setting)
{
    std::wstring separator = setting;
    ReplaceAll(separator, L"\\t", L"\t");
    ReplaceAll(separator, L"\\r", L"\r");
    ReplaceAll(separator, L"\\n", L"\n");
    return separator;
}

std::wstring QuoteCsvField(const std::wstring& text, const std::wstring& separator)
{
    // An empty separator would be found in any text, so without the empty() test every field would
    // be quoted.
    const bool quote = text.find_first_of(L"\"\r\n") != std::wstring::npos ||
                       (!separator.empty() && text.find(separator) != std::wstring::npos);
    if (!quote)
        return text;
    std::wstring quoted = L"\"";
    for (wchar_t c : text) {
        // The field a"b becomes "a""b".
        if (c == L'"')
            quoted += L'"';
        quoted += c;
    }
    quoted += L'"';
    return quoted;
}

std::wstring LocaliseDecimalPoint(std::wstring text, wchar_t decimalPoint)
{
    for (wchar_t& c : text) {
        if (c == L'.')
            c = decimalPoint;
    }
    return text;
}

void CsvWriter::BeginLine()
{
    if (m_lineStarted)
        m_text += L"\r\n";
    m_lineStarted = true;
}

void CsvWriter::AddField(const std::wstring& text)
{
    m_text += QuoteCsvField(text, m_separator);
    m_text += m_separator;
}
