/*
 * Keeps the raw bytes of decoded fields, and the start positions of strings inside them, without
 * heap memory in the usual case. The byte container holds a short value inside the object and
 * moves to a heap block through reserve and grow once its capacity runs out. Its data pointer
 * either aims at the object's own array or owns a heap block, and copying, moving and releasing
 * all turn on which of the two it is. The string starts sit in a vector behind a pointer that
 * stays null until the first push_back.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace fit {

// The value bytes of one field: a byte vector that keeps up to InlineSize
// bytes inside itself and goes to the heap only beyond. Nearly every field
// of a data record is a few bytes, so decoding and copying messages costs
// no allocation per field.
class FieldBytes {
public:
    // Also the starting capacity: the 25th push_back asks for 25 bytes, and grow then takes
    // max(25, 48) = 48.
    static constexpr std::size_t InlineSize = 24;

    FieldBytes() = default;
    // A heap block is not shared between copies. The new object starts empty and inline, so assign
    // allocates only when the source holds more than 24 bytes, and a heap source with fewer comes
    // out inline.
    FieldBytes(const FieldBytes& other)
    {
        if (!other.onHeap()) {
            // A fixed-size copy the compiler does without a call.
            std::memcpy(inline_, other.inline_, InlineSize);
            size_ = other.size_;
        } else {
            assign(other.begin(), other.end());
        }
    }
    // The member initializers run first, so nothing is owned yet that moveFrom could overwrite and
    // leak.
    FieldBytes(FieldBytes&& other) noexcept { moveFrom(other); }
    FieldBytes& operator=(const FieldBytes& other)
    {
        if (this == &other)
            return *this;
        // The short cut needs both sides inline. If this object is on the heap, assign keeps its
        // block and reuses it while the capacity suffices.
        if (!other.onHeap() && !onHeap()) {
            std::memcpy(inline_, other.inline_, InlineSize);  // fixed size: no call
            size_ = other.size_;
        } else {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    FieldBytes& operator=(FieldBytes&& other) noexcept
    {
        if (this != &other) {
            // moveFrom overwrites data_ without freeing it, so the old block has to go first.
            release();
            moveFrom(other);
        }
        return *this;
    }
    ~FieldBytes()
    {
        if (onHeap())
            delete[] data_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Pointers from here and from begin() and end() stop being valid when the bytes grow. A move
    // invalidates them too while the bytes are inline, as those are copied into the other object.
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* begin() { return data_; }
    std::uint8_t* end() { return data_ + size_; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    // Needs at least one byte: with size_ 0 the index would wrap.
    std::uint8_t& back() { return data_[size_ - 1]; }
    std::uint8_t back() const { return data_[size_ - 1]; }

    // Capacity and heap block stay, ready for the next value.
    void clear() { size_ = 0; }
    void push_back(std::uint8_t byte)
    {
        reserve(size_ + 1);
        data_[size_++] = byte;
    }
    // Shrinking only lowers size_. Growing fills the new bytes with fill, whatever an earlier,
    // longer value left there.
    void resize(std::size_t size, std::uint8_t fill)
    {
        reserve(size);
        // Going from 3 to 5 bytes writes bytes 3 to 10. Those from 5 on lie beyond size_ and are
        // overwritten before they count, but the 8 bytes must fit the capacity, hence the last
        // test.
        if (size > size_ && size - size_ <= 8 && capacity_ - size_ >= 8)
            std::memset(data_ + size_, fill, 8);  // fixed size: no call; the rest is spare
        else if (size > size_)
            std::memset(data_ + size_, fill, size - size_);
        size_ = static_cast<std::uint32_t>(size);
    }
    void assign(const std::uint8_t* first, const std::uint8_t* last)
    {
        const auto count = static_cast<std::size_t>(last - first);
        // Emptied first, so that a growth does not copy old bytes that are about to be replaced.
        size_ = 0;
        reserve(count);
        // The usual element widths without a call.
        switch (count) {
        case 0:
            break;
        case 1:
            data_[0] = first[0];
            break;
        case 2:
            std::memcpy(data_, first, 2);
            break;
        case 4:
            std::memcpy(data_, first, 4);
            break;
        case 8:
            std::memcpy(data_, first, 8);
            break;
        default:
            std::memmove(data_, first, count);
            break;
        }
        size_ = static_cast<std::uint32_t>(count);
    }
    // count bytes of value before position.
    void insert(std::uint8_t* position, std::size_t count, std::uint8_t value)
    {
        // Kept as an offset because reserve may move the bytes to a new block and leave position
        // dangling.
        const auto at = static_cast<std::size_t>(position - data_);
        reserve(size_ + count);
        // The ranges may overlap. Inserting 2 bytes at 1 into 4 moves bytes 1 to 3 to 3 to 5 and
        // then fills 1 and 2.
        std::memmove(data_ + at + count, data_ + at, size_ - at);
        std::memset(data_ + at, value, count);
        size_ += static_cast<std::uint32_t>(count);
    }
    void erase(std::uint8_t* first, std::uint8_t* last)
    {
        const auto at = static_cast<std::size_t>(first - data_);
        const auto count = static_cast<std::size_t>(last - first);
        // Closes the gap. Erasing [1, 3) from 6 bytes moves the 3 bytes from index 3 down to index
        // 1.
        std::memmove(data_ + at, data_ + at + count, size_ - at - count);
        size_ -= static_cast<std::uint32_t>(count);
    }

private:
    // The address comparison is the only record of ownership. A memberwise copy would leave data_
    // pointing into another object's inline_, which is why copies and moves are written out.
    bool onHeap() const { return data_ != inline_; }
    void release()
    {
        if (onHeap())
            delete[] data_;
        data_ = inline_;
        capacity_ = InlineSize;
        size_ = 0;
    }
    // This object must own no block when it gets here. A heap block changes hands, inline bytes
    // have to be copied, and either way the source ends up empty, inline and usable.
    void moveFrom(FieldBytes& other)
    {
        if (other.onHeap()) {
            data_ = other.data_;
            capacity_ = other.capacity_;
            size_ = other.size_;
            other.data_ = other.inline_;
            other.capacity_ = InlineSize;
            other.size_ = 0;
        } else {
            data_ = inline_;
            capacity_ = InlineSize;
            std::memcpy(inline_, other.inline_, InlineSize);  // fixed size: no call
            size_ = other.size_;
            other.size_ = 0;
        }
    }
    void reserve(std::size_t capacity)
    {
        if (capacity > capacity_)
            grow(capacity);
    }
    // Out of line: the callers, inlined everywhere, stay small.
    [[gnu::noinline]] void grow(std::size_t capacity)
    {
        // Doubling keeps a run of push_back calls from allocating each time.
        const std::size_t grown = std::max<std::size_t>(capacity, std::size_t{capacity_} * 2);
        auto* bytes = new std::uint8_t[grown];
        // The old block is freed only after the copy, and a throwing new leaves the object as it
        // was.
        std::memcpy(bytes, data_, size_);
        if (onHeap())
            delete[] data_;
        data_ = bytes;
        capacity_ = static_cast<std::uint32_t>(grown);
    }

    std::uint8_t inline_[InlineSize] = {};
    std::uint8_t* data_ = inline_;
    std::uint32_t capacity_ = InlineSize;
    // Stays at or below capacity_; the bytes between the two are spare and may hold anything.
    std::uint32_t size_ = 0;
};

// Where each string of a string field begins. Fields of other types, nearly
// all of them, hold nothing here: no allocation, and copying one is a test
// of a null pointer.
class FieldStringStarts {
public:
    FieldStringStarts() = default;
    FieldStringStarts(const FieldStringStarts& other)
        : starts_(other.starts_ != nullptr && !other.starts_->empty()
                      ? std::make_unique<std::vector<std::uint8_t>>(*other.starts_)
                      : nullptr)
    {
    }
    FieldStringStarts(FieldStringStarts&&) noexcept = default;
    FieldStringStarts& operator=(const FieldStringStarts& other)
    {
        if (this == &other)
            return *this;
        // Covers a null pointer and an empty vector alike, so the branches below can dereference
        // other.starts_.
        if (other.size() == 0)
            clear();
        else if (starts_ != nullptr)
            *starts_ = *other.starts_;
        else
            starts_ = std::make_unique<std::vector<std::uint8_t>>(*other.starts_);
        return *this;
    }
    FieldStringStarts& operator=(FieldStringStarts&&) noexcept = default;
    ~FieldStringStarts() = default;

    std::size_t size() const { return starts_ != nullptr ? starts_->size() : 0; }
    // i must be below size(); with no vector there is nothing to dereference.
    std::uint8_t operator[](std::size_t i) const { return (*starts_)[i]; }
    std::uint8_t& operator[](std::size_t i) { return (*starts_)[i]; }
    void push_back(std::uint8_t start)
    {
        if (starts_ == nullptr)
            starts_ = std::make_unique<std::vector<std::uint8_t>>();
        starts_->push_back(start);
    }
    void clear()
    {
        if (starts_ != nullptr)
            starts_->clear();
    }

private:
    // Null and an empty vector mean the same, no starts. clear() keeps the vector for reuse, while
    // a copy of an empty one gets null.
    std::unique_ptr<std::vector<std::uint8_t>> starts_;
};

} // namespace fit
