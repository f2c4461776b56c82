#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define KV_POINT_TEXT_FULL_POINTER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_POINT_TEXT_FULL_POINTER 1
#endif
#endif

// The address of a point's string in six bytes. On the 64-bit systems the
// program runs on (x86-64 and AArch64 Linux) addresses of user space lie
// below 2^48: the system hands out none above unless a mapping asks for one
// by address. Six bytes of alignment 2 let a point's two texts and its short
// fields share what would be padding: a point takes 64 bytes instead of 72.
class TextAddress {
public:
    // Whether the address has a six-byte form.
    static constexpr bool Fits(std::uint64_t address) { return (address >> 48) == 0; }

    constexpr TextAddress() = default;
    // The six-byte form of an address that fits.
    explicit constexpr TextAddress(std::uint64_t address)
        : m_parts{static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(address >> 16),
                  static_cast<std::uint16_t>(address >> 32)}
    {
    }
    constexpr std::uint64_t Value() const
    {
        return std::uint64_t{m_parts[0]} | std::uint64_t{m_parts[1]} << 16 | std::uint64_t{m_parts[2]} << 32;
    }

private:
    std::uint16_t m_parts[3] = {0, 0, 0};  // low part first
};

// The name or the comment of a point: the address of a string (a pointer,
// or its six-byte form below), null while the text is empty. Most points of
// a track read from a file carry neither, so a point pays 8 bytes or fewer
// for each instead of a whole string's 32, and copying, walking and freeing
// a long track touches that much less memory.
//
// Where the system allows (64-bit, without the address sanitizer, whose
// leak checker finds blocks only through whole aligned pointers) the
// pointer is kept as a TextAddress, six bytes; a string whose address has no
// such form is not taken (std::bad_alloc).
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
    PointText(const std::wstring& text)
    {
        if (!text.empty())
            Hold(new std::wstring(text));
    }
    PointText(std::wstring&& text)
    {
        if (!text.empty())
            Hold(new std::wstring(std::move(text)));
    }
    PointText(const wchar_t* text)
    {
        if (text != nullptr && *text != L'\0')
            Hold(new std::wstring(text));
    }
    PointText(const PointText& other)
    {
        if (const std::wstring* text = other.Held())
            Hold(new std::wstring(*text));
    }
    PointText(PointText&& other) noexcept : m_text(std::exchange(other.m_text, Address())) {}
    ~PointText() { delete Held(); }

    PointText& operator=(const PointText& other)
    {
        if (this != &other)
            assign(other.Str());
        return *this;
    }
    PointText& operator=(PointText&& other) noexcept
    {
        if (this != &other) {
            delete Held();
            m_text = std::exchange(other.m_text, Address());
        }
        return *this;
    }
    PointText& operator=(const std::wstring& text) { return assign(text); }
    PointText& operator=(std::wstring&& text) { return assign(std::move(text)); }
    PointText& operator=(const wchar_t* text) { return assign(text); }

    // The text; an empty string while none is held. The reference stays
    // valid until the text is changed or freed.
    const std::wstring& Str() const noexcept
    {
        const std::wstring* text = Held();
        return text != nullptr ? *text : Empty();
    }
    operator const std::wstring&() const noexcept { return Str(); }

    bool empty() const noexcept { return Held() == nullptr; }
    size_type size() const noexcept { return Str().size(); }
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
        delete Held();
        m_text = Address();
    }
    PointText& assign(const std::wstring& text)
    {
        if (text.empty())
            clear();
        else if (std::wstring* held = Held())
            *held = text;
        else
            Hold(new std::wstring(text));
        return *this;
    }
    PointText& assign(std::wstring&& text)
    {
        if (text.empty())
            clear();
        else if (std::wstring* held = Held())
            *held = std::move(text);
        else
            Hold(new std::wstring(std::move(text)));
        return *this;
    }
    PointText& assign(const wchar_t* text)
    {
        if (text == nullptr || *text == L'\0')
            clear();
        else if (std::wstring* held = Held())
            *held = text;
        else
            Hold(new std::wstring(text));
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
        std::wstring* held = Held();
        if (held == nullptr) {
            std::wstring text;
            edit(text);
            return assign(std::move(text));
        }
        edit(*held);
        if (held->empty())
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

#if !defined(KV_POINT_TEXT_FULL_POINTER) && UINTPTR_MAX == UINT64_MAX
    using Address = TextAddress;
    std::wstring* Held() const noexcept
    {
        return reinterpret_cast<std::wstring*>(static_cast<std::uintptr_t>(m_text.Value()));
    }
    // Takes the string, which this text does not hold yet (its own is null).
    void Hold(std::wstring* text)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(text);
        if (!TextAddress::Fits(address)) {
            delete text;
            throw std::bad_alloc();
        }
        m_text = TextAddress(address);
    }
#else
    using Address = std::wstring*;
    std::wstring* Held() const noexcept { return m_text; }
    void Hold(std::wstring* text) noexcept { m_text = text; }
#endif

    Address m_text = Address();
};
