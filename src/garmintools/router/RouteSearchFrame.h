#pragma once

#include "garmintools/router/RouteEntryPool.h"
#include "garmintools/router/RouteSearchEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The entries of one stretch of a route search, one per (node, arc index)
// (SortedEntries lists them in key order). A node's entries lie side by
// side, in blocks of one cache line: the search asks for all arcs of a node
// at once and finds them with one look-up of the node in an open-addressing
// hash table. The entries come from the search's pool and go back to it
// when removed or when the frame is destroyed. The node's record also keeps
// the search's estimate of the rest of the way from the node, which the
// search needs for every arc that arrives there.
class RouteSearchFrame {
public:
    using Key = std::pair<NodNode, std::uint8_t>;
    static constexpr std::uint64_t NoEstimate = ~std::uint64_t{0};

    explicit RouteSearchFrame(RouteEntryPool& pool) : pool_(&pool) {}
    RouteSearchFrame(const RouteSearchFrame&) = delete;
    RouteSearchFrame& operator=(const RouteSearchFrame&) = delete;
    ~RouteSearchFrame() { Clear(); }

    // The place of the entry under a key. It keeps a copy of the entry's
    // cost g, so that a cost that is no better can be turned down without
    // reading the entry; whoever changes the entry's g sets the cell's too.
    struct Cell {
        RouteSearchEntry* entry; // null: none
        std::uint64_t g;
    };
    // The cell of the entry under the key, or null; valid until the next
    // entry is inserted or adopted.
    Cell* Find(const Key& key)
    {
        const Node* node = FindNode(key.first);
        if (!node || key.second >= node->room)
            return nullptr;
        Cell& cell = CellAt(*node, key.second);
        return cell.entry ? &cell : nullptr;
    }
    // A new entry under a key the frame does not hold; throws std::bad_alloc
    // when the pool refuses.
    RouteSearchEntry* Insert(const Key& key, std::uint64_t g)
    {
        RouteSearchEntry* entry = pool_->Take();
        entry->g = g;
        try {
            Place(key, entry);
        } catch (...) {
            pool_->Release(entry);
            throw;
        }
        return entry;
    }
    // Where the node's estimate is kept, NoEstimate until it is set; valid
    // until the next entry or estimate is placed. Throws std::bad_alloc
    // when the table cannot grow.
    std::uint64_t& EstimateOf(NodNode node)
    {
        const Node* found = FindNode(node);
        return (found ? const_cast<Node*>(found) : &AddNode(node))->estimate;
    }
    // Takes over an entry of another frame under the same key.
    void Adopt(const Key& key, RouteSearchEntry* entry) { Place(key, entry); }
    void Clear()
    {
        ForEach([this](const Key&, RouteSearchEntry* entry) { pool_->Release(entry); });
        std::fill(nodes_.begin(), nodes_.end(), Node{});
        blocks_.clear();
        count_ = nodeCount_ = 0;
    }
    // Lets go of every entry without handing it back: for a search whose
    // pool goes away with its frames, which would otherwise read each
    // entry once more.
    void Abandon()
    {
        nodes_ = std::vector<Node>();
        blocks_ = std::vector<Block>();
        count_ = nodeCount_ = 0;
    }
    // Calls f(key, entry) for every entry, in no particular order.
    template <class F> void ForEach(F f) const
    {
        for (const Node& node : nodes_)
            for (unsigned i = 0; i < node.room; ++i)
                if (RouteSearchEntry* entry = blocks_[node.first + i / CellsPerBlock].cells[i % CellsPerBlock].entry)
                    f(Key{node.node, static_cast<std::uint8_t>(i)}, entry);
    }
    // Removes every entry for which remove(key, entry) is true; the caller
    // disposes of them.
    template <class F> void RemoveIf(F remove)
    {
        for (const Node& node : nodes_)
            for (unsigned i = 0; i < node.room; ++i) {
                Cell& cell = CellAt(node, i);
                if (cell.entry && remove(Key{node.node, static_cast<std::uint8_t>(i)}, cell.entry)) {
                    cell.entry = nullptr;
                    --count_;
                }
            }
    }
    // The entries in key order.
    std::vector<std::pair<Key, RouteSearchEntry*>> SortedEntries() const
    {
        std::vector<std::pair<Key, RouteSearchEntry*>> sorted;
        sorted.reserve(count_);
        ForEach([&](const Key& key, RouteSearchEntry* entry) { sorted.emplace_back(key, entry); });
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return sorted;
    }
    RouteEntryPool& Pool() { return *pool_; }
    std::size_t GetCount() const { return count_; }

private:
    static constexpr unsigned CellsPerBlock = 4;
    struct alignas(64) Block {
        Cell cells[CellsPerBlock];
    };
    // A node's cells: arc index i lies in block first + i / 4.
    struct Node {
        NodNode node = 0;
        std::uint64_t estimate = NoEstimate;
        std::uint32_t first = 0;
        std::uint16_t room = 0;
        bool used = false;  // false: an empty slot of the table
    };

    Cell& CellAt(const Node& node, unsigned index)
    {
        return blocks_[node.first + index / CellsPerBlock].cells[index % CellsPerBlock];
    }
    std::size_t Start(NodNode node) const
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(node) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    const Node* FindNode(NodNode node) const
    {
        if (nodes_.empty())
            return nullptr;
        for (std::size_t i = Start(node);; i = (i + 1) & mask_) {
            const Node& n = nodes_[i];
            if (!n.used)
                return nullptr;
            if (n.node == node)
                return &n;
        }
    }
    // Room for index in the node's blocks: the blocks are made, or moved to
    // the end when they are too few.
    void Place(const Key& key, RouteSearchEntry* entry)
    {
        const Node* found = FindNode(key.first);
        Node* node = found ? const_cast<Node*>(found) : &AddNode(key.first);
        if (key.second >= node->room)
            Grow(*node, key.second);
        Cell& cell = CellAt(*node, key.second);
        cell.entry = entry;
        cell.g = entry->g;
        ++count_;
    }
    // A node the table does not hold yet, without cells.
    Node& AddNode(NodNode node)
    {
        // At most half of the table used: a missing node ends its probe soon.
        if (2 * (nodeCount_ + 1) > nodes_.size())
            Rehash(std::max<std::size_t>(64, 2 * nodes_.size()));
        std::size_t i = Start(node);
        while (nodes_[i].used)
            i = (i + 1) & mask_;
        Node& n = nodes_[i];
        n = Node{};
        n.node = node;
        n.used = true;
        ++nodeCount_;
        return n;
    }
    void Grow(Node& node, unsigned index)
    {
        const std::size_t old = (node.room + CellsPerBlock - 1) / CellsPerBlock;
        const std::size_t want = index / CellsPerBlock + 1;
        const std::size_t first = blocks_.size();
        if (old && node.first + old == first) {
            // The node's blocks are the last ones: add to them in place.
            blocks_.resize(first + want - old, Block{});
        } else {
            blocks_.resize(first + want, Block{});
            for (std::size_t b = 0; b < old; ++b)
                blocks_[first + b] = blocks_[node.first + b];
            node.first = static_cast<std::uint32_t>(first);
        }
        node.room = static_cast<std::uint16_t>(want * CellsPerBlock);
    }
    void Rehash(std::size_t size)
    {
        std::vector<Node> old(size);
        old.swap(nodes_);
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t n = size; n > 1; n >>= 1)
            --shift_;
        for (const Node& n : old)
            if (n.used) {
                std::size_t i = Start(n.node);
                while (nodes_[i].used)
                    i = (i + 1) & mask_;
                nodes_[i] = n;
            }
    }

    RouteEntryPool* pool_;
    std::vector<Node> nodes_;
    std::vector<Block> blocks_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t count_ = 0;     // entries held
    std::size_t nodeCount_ = 0; // nodes in the table
};
