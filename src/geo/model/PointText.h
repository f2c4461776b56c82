#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <utility>

// The name or the comment of a point: one pointer wide, null while the text
// is empty. Most points of a track read from a file carry neither, so a point
// pays 8 bytes for each instead of a whole string's 32, and copying, walking
// and freeing a long track touches that much less memory.
//
// It reads like the std::wstring it holds: it converts to a const
// std::wstring& (an empty string while null), compares with texts of either
// kind in both directions, and has the string's reading members. Changes go
// through assignment or the few changing members below; none of them hands
// out a mutable reference into the held string. A change that leaves the
// text empty frees the string.
class PointText {
public:
    using value_type = wchar_t;
    using size_type = std::wstring::size_type;
    using const_iterator = std::wstring::const_iterator;
    static constexpr size_type npos = std::wstring::npos;

    PointText() noexcept = default;
    PointText(const std::wstring& text) : m_text(text.empty() ? nullptr : new std::wstring(text)) {}
    PointText(std::wstring&& text) : m_text(text.empty() ? nullptr : new std::wstring(std::move(text))) {}
    PointText(const wchar_t* text) : m_text(text == nullptr || *text == L'\0' ? nullptr : new std::wstring(text)) {}
    PointText(const PointText& other) : m_text(other.m_text == nullptr ? nullptr : new std::wstring(*other.m_text)) {}
    PointText(PointText&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
    ~PointText() { delete m_text; }

    PointText& operator=(const PointText& other)
    {
        if (this != &other)
            assign(other.Str());
        return *this;
    }
    PointText& operator=(PointText&& other) noexcept
    {
        if (this != &other) {
            delete m_text;
            m_text = std::exchange(other.m_text, nullptr);
        }
        return *this;
    }
    PointText& operator=(const std::wstring& text) { return assign(text); }
    PointText& operator=(std::wstring&& text) { return assign(std::move(text)); }
    PointText& operator=(const wchar_t* text) { return assign(text); }

    // The text; an empty string while none is held. The reference stays
    // valid until the text is changed or freed.
    const std::wstring& Str() const noexcept { return m_text != nullptr ? *m_text : Empty(); }
    operator const std::wstring&() const noexcept { return Str(); }

    bool empty() const noexcept { return m_text == nullptr; }
    size_type size() const noexcept { return m_text != nullptr ? m_text->size() : 0; }
    size_type length() const noexcept { return size(); }
    const wchar_t* c_str() const noexcept { return Str().c_str(); }
    const wchar_t* data() const noexcept { return Str().data(); }
    const_iterator begin() const noexcept { return Str().begin(); }
    const_iterator end() const noexcept { return Str().end(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    wchar_t operator[](size_type pos) const noexcept { return Str()[pos]; }
    wchar_t front() const noexcept { return Str().front(); }
    wchar_t back() const noexcept { return Str().back(); }

    size_type find(wchar_t c, size_type pos = 0) const noexcept { return Str().find(c, pos); }
    size_type find(const wchar_t* text, size_type pos = 0) const noexcept { return Str().find(text, pos); }
    size_type find(const std::wstring& text, size_type pos = 0) const noexcept { return Str().find(text, pos); }
    size_type rfind(wchar_t c, size_type pos = npos) const noexcept { return Str().rfind(c, pos); }
    size_type rfind(const wchar_t* text, size_type pos = npos) const noexcept { return Str().rfind(text, pos); }
    size_type rfind(const std::wstring& text, size_type pos = npos) const noexcept { return Str().rfind(text, pos); }
    std::wstring substr(size_type pos = 0, size_type count = npos) const { return Str().substr(pos, count); }
    int compare(const std::wstring& text) const noexcept { return Str().compare(text); }

    void clear() noexcept
    {
        delete m_text;
        m_text = nullptr;
    }
    PointText& assign(const std::wstring& text)
    {
        if (text.empty())
            clear();
        else if (m_text != nullptr)
            *m_text = text;
        else
            m_text = new std::wstring(text);
        return *this;
    }
    PointText& assign(std::wstring&& text)
    {
        if (text.empty())
            clear();
        else if (m_text != nullptr)
            *m_text = std::move(text);
        else
            m_text = new std::wstring(std::move(text));
        return *this;
    }
    PointText& assign(const wchar_t* text)
    {
        if (text == nullptr || *text == L'\0')
            clear();
        else if (m_text != nullptr)
            *m_text = text;
        else
            m_text = new std::wstring(text);
        return *this;
    }
    PointText& assign(const std::wstring& text, size_type pos, size_type count = npos)
    {
        return assign(text.substr(pos, count));
    }
    PointText& operator+=(const std::wstring& text) { return Change([&](std::wstring& s) { s += text; }); }
    PointText& operator+=(const wchar_t* text) { return Change([&](std::wstring& s) { s += text; }); }
    PointText& operator+=(wchar_t c) { return Change([&](std::wstring& s) { s += c; }); }
    PointText& insert(size_type pos, const std::wstring& text)
    {
        return Change([&](std::wstring& s) { s.insert(pos, text); });
    }
    PointText& insert(size_type pos, const wchar_t* text)
    {
        return Change([&](std::wstring& s) { s.insert(pos, text); });
    }
    PointText& erase(size_type pos = 0, size_type count = npos)
    {
        return Change([&](std::wstring& s) { s.erase(pos, count); });
    }
    void swap(PointText& other) noexcept { std::swap(m_text, other.m_text); }
    friend void swap(PointText& a, PointText& b) noexcept { a.swap(b); }

    friend bool operator==(const PointText& a, const PointText& b) noexcept { return a.Str() == b.Str(); }
    friend bool operator==(const PointText& a, const std::wstring& b) noexcept { return a.Str() == b; }
    friend bool operator==(const PointText& a, const wchar_t* b) noexcept { return a.Str() == b; }
    friend std::strong_ordering operator<=>(const PointText& a, const PointText& b) noexcept
    {
        return a.Str() <=> b.Str();
    }
    friend std::strong_ordering operator<=>(const PointText& a, const std::wstring& b) noexcept
    {
        return a.Str() <=> b;
    }
    friend std::strong_ordering operator<=>(const PointText& a, const wchar_t* b) noexcept { return a.Str() <=> b; }

private:
    // Changes the text in place (in a fresh string while none is held) and
    // frees the string if the change left it empty.
    template <class Edit>
    PointText& Change(Edit edit)
    {
        if (m_text == nullptr) {
            std::wstring text;
            edit(text);
            return assign(std::move(text));
        }
        edit(*m_text);
        if (m_text->empty())
            clear();
        return *this;
    }

    // The text of every empty PointText. A local static: it is ready before its
    // first use even from another file's static set-up, with every compiler
    // (gcc sets it up at compile time, clang on the first call).
    static const std::wstring& Empty() noexcept
    {
        static const std::wstring empty;
        return empty;
    }

    std::wstring* m_text = nullptr;
};
