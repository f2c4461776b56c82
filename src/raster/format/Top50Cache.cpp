/*
 * Keeps recently used tiles of one sheet in a list ordered by last use. GetTile serves a hit from
 * the front, or reads the tile from the sheet into a new or recycled entry. When memory runs out,
 * the cache shrinks for good.
 */
#include "raster/format/Top50Cache.h"

#include "raster/format/Top50Sheet.h"

#include <new>

Top50Cache::Top50Cache(std::unique_ptr<Top50Sheet> sheet, std::size_t capacity)
    : sheet_(std::move(sheet)), capacity_(capacity < MinCapacity ? MinCapacity : capacity)
{
}

Top50Cache::~Top50Cache() = default;

void Top50Cache::Clear()
{
    entries_.clear();
}

bool Top50Cache::Attach(std::unique_ptr<Top50Sheet>& sheet)
{
    // On refusal the caller keeps its sheet.
    if (sheet_ || !sheet || !sheet->IsOpen())
        return false;
    sheet_ = std::move(sheet);
    return true;
}

std::unique_ptr<Top50Sheet> Top50Cache::Detach()
{
    // Entries are keyed by column and row alone, so they must not survive into the next sheet.
    Clear();
    return std::move(sheet_);
}

bool Top50Cache::Allocate(std::vector<std::uint8_t>& buffer, std::size_t bytes)
{
    try {
        std::vector<std::uint8_t> fresh(bytes);
        buffer.swap(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const std::uint8_t* Top50Cache::GetTile(int column, int row)
{
    if (!sheet_)
        return nullptr;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->column != column || it->row != row)
            continue;
        // Splicing relinks the node without copying its buffer.
        if (it != entries_.begin())
            entries_.splice(entries_.begin(), entries_, it);
        Entry& hit = entries_.front();
        return hit.failed ? nullptr : hit.buffer.data();
    }

    if (entries_.size() < capacity_)
        entries_.emplace_front();
    else
        entries_.splice(entries_.begin(), entries_, std::prev(entries_.end()));
    Entry& entry = entries_.front();
    entry.column = column;
    entry.row = row;
    entry.failed = false;

    const std::size_t bytes = sheet_->GetRecord().tileBytes;
    if (entry.buffer.size() < bytes || entry.buffer.size() > bytes) {
        while (!Allocate(entry.buffer, bytes)) {
            // Drops to about three quarters: 8 entries become 6, but 4 would become 3, below the
            // minimum, which ends the attempts.
            const std::size_t shrunk = (entries_.size() * 3 + 2) / 4;
            if (shrunk < MinCapacity) {
                entries_.pop_front();
                return nullptr;
            }
            capacity_ = shrunk;
            // Trims from the back, so the front entry being filled stays and the reference to it
            // holds.
            while (entries_.size() > capacity_)
                entries_.pop_back();
        }
    }
    if (sheet_->ReadTile(entry.buffer.data(), entry.buffer.size(), column, row) < bytes || bytes == 0) {
        entry.failed = true;
        return nullptr;
    }
    return entry.buffer.data();
}
