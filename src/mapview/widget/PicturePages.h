#pragma once

#include "platform/memory/AnonymousPages.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// Memory for the pictures a view keeps, kept in turn across resizes. A fresh
// page costs a fault and its clearing when first written, some 7 ms a
// megabyte on a virtual machine, and a view's three pictures are fresh
// blocks of several megabytes after every resize. Here a picture is made
// over a block that already has its pages when one is free: a block is free
// again once no image refers to it any more (copies of a picture keep it).
// A new block is made for the larger of the picture and the size asked to be
// reserved (the screen's), and the pages beyond the picture are faulted in
// on PrefaultQueue's thread, so that a later, larger picture finds them.
class CPicturePages {
public:
    CPicturePages() = default;
    CPicturePages(const CPicturePages&) = delete;
    CPicturePages& operator=(const CPicturePages&) = delete;

    // An RGB32 image of the size, its lines packed (4 bytes a pixel), as
    // QImage(size, QImage::Format_RGB32) makes it but with undefined pixels;
    // a null image for an empty size or when memory is short.
    QImage Make(const QSize& size, const QSize& reserve);

    // Makes blocks for so many pictures of the size ahead, faulted in on
    // PrefaultQueue's thread before anything else it has to do: a view's
    // first pictures then find their pages there, rather than clear them on
    // the window thread. Free blocks of that size count.
    void Reserve(const QSize& size, int pictures);

    // Blocks held, free or not (for tests).
    std::size_t GetBlockCount() const { return m_blocks.size(); }

private:
    struct Block;
    // A new block of bytes, kept; the bytes beyond the first written are
    // faulted in ahead. Null when memory is short.
    std::shared_ptr<Block> NewBlock(std::size_t bytes, std::size_t written);

    struct Block {
        explicit Block(std::size_t bytes) : pages(bytes) {}
        ~Block();
        AnonymousPages pages;
        void* queued = nullptr; // the part given to PrefaultQueue
        std::atomic<bool> used{false};
    };
    std::vector<std::shared_ptr<Block>> m_blocks;
};
