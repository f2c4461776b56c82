#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class Top50Sheet;

// The decoded tiles of one sheet, most recently used first, at most
// `capacity` of them (never fewer than 4). A tile that could not be read is
// remembered as failed and not read again until it leaves the cache.
class Top50Cache {
public:
    static constexpr std::size_t MinCapacity = 4;

    // Takes the sheet (may be null; see Attach).
    Top50Cache(std::unique_ptr<Top50Sheet> sheet, std::size_t capacity);
    Top50Cache(const Top50Cache&) = delete;
    Top50Cache& operator=(const Top50Cache&) = delete;
    virtual ~Top50Cache();

    virtual void Clear();
    // Only when no sheet is attached and this one is open.
    virtual bool Attach(std::unique_ptr<Top50Sheet>& sheet);
    virtual std::unique_ptr<Top50Sheet> Detach();
    // The decoded tile (tile byte size of the header) or null; valid until
    // the next call on this cache.
    virtual const std::uint8_t* GetTile(int column, int row);
    virtual Top50Sheet* GetSheet() const { return sheet_.get(); }

    std::size_t GetCapacity() const { return capacity_; }
    std::size_t GetEntryCount() const { return entries_.size(); }

protected:
    // Makes the buffer of an entry hold bytes; false when memory ran out.
    // Tests replace it to act out an exhausted heap.
    virtual bool Allocate(std::vector<std::uint8_t>& buffer, std::size_t bytes);

private:
    struct Entry {
        int column = 0;
        int row = 0;
        bool failed = false;
        std::vector<std::uint8_t> buffer;
    };

    std::unique_ptr<Top50Sheet> sheet_;
    std::size_t capacity_;
    std::list<Entry> entries_;
};
