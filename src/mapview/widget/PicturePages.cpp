/*
 * Makes images over memory blocks that are used again and again. Make takes the smallest free
 * block that fits, or lets NewBlock add one, and marks it used; the image's cleanup function
 * clears the mark. That mark is atomic, but the block list has no lock, so Make and Reserve must
 * not run at the same time. An image shares ownership of its block and can outlive this object.
 */
#include "mapview/widget/PicturePages.h"

#include "platform/memory/PrefaultQueue.h"

#include <algorithm>
#include <unistd.h>

namespace {

// The free blocks kept at most; a larger need replaces the smallest of them.
constexpr std::size_t KeptBlocks = 4;

// Counted in size_t to keep large pictures from overflowing int: 1920 by 1080 gives 8294400 bytes.
std::size_t Bytes(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    return static_cast<std::size_t>(size.width()) * 4 * static_cast<std::size_t>(size.height());
}

} // namespace

CPicturePages::Block::~Block()
{
    // Runs before the member pages is destroyed, so the queue is told to forget the range while
    // the memory still exists.
    if (queued != nullptr)
        PrefaultQueue::Forget(queued);
}

std::shared_ptr<CPicturePages::Block> CPicturePages::NewBlock(std::size_t bytes, std::size_t written)
{
    // Free blocks that are too small give way: the smallest first.
    while (m_blocks.size() >= KeptBlocks) {
        auto smallest = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (!(*it)->used.load(std::memory_order_acquire) &&
                (smallest == m_blocks.end() || (*it)->pages.Size() < (*smallest)->pages.Size()))
                smallest = it;
        }
        // With every block in use nothing can go, and the list grows beyond KeptBlocks instead.
        if (smallest == m_blocks.end())
            break;
        m_blocks.erase(smallest);
    }
    auto block = std::make_shared<Block>(bytes);
    if (block->pages.Empty())
        return nullptr;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to a whole page: 10000 bytes written with pages of 4096 give 12288.
    const std::size_t from = (written + page - 1) / page * page;
    if (from < block->pages.Size()) {
        block->queued = block->pages.Data() + from;
        // First: the next picture wants them, a resize's or the first.
        PrefaultQueue::Queue(block->queued, block->pages.Size() - from, PrefaultQueue::Turn::First);
    }
    m_blocks.push_back(block);
    return block;
}

void CPicturePages::Reserve(const QSize& size, int pictures)
{
    const std::size_t bytes = Bytes(size);
    if (bytes == 0 || size.width() > (1 << 28) / 4)
        return;
    int free = 0;
    for (const std::shared_ptr<Block>& block : m_blocks) {
        if (!block->used.load(std::memory_order_acquire) && block->pages.Size() >= bytes)
            ++free;
    }
    // The limit in this condition also keeps NewBlock from dropping a block here.
    for (; free < pictures && m_blocks.size() < KeptBlocks; ++free) {
        if (!NewBlock(bytes, 0))
            return;
    }
}

QImage CPicturePages::Make(const QSize& size, const QSize& reserve)
{
    const std::size_t need = Bytes(size);
    if (need == 0 || size.width() > (1 << 28) / 4)
        return QImage(size, QImage::Format_RGB32);
    std::shared_ptr<Block> block;
    for (const std::shared_ptr<Block>& free : m_blocks) {
        if (!free->used.load(std::memory_order_acquire) && free->pages.Size() >= need &&
            (!block || free->pages.Size() < block->pages.Size()))
            block = free;
    }
    if (!block) {
        block = NewBlock(std::max(need, Bytes(reserve)), need);
        if (!block)
            return QImage(size, QImage::Format_RGB32);
    }
    block->used.store(true, std::memory_order_release);
    // The image holds the block while it or a copy of it lives.
    struct Holder {
        std::shared_ptr<Block> block;
        // Pairs with the acquire loads in the searches: whoever sees the block free also sees the
        // last image's writes as done.
        ~Holder() { block->used.store(false, std::memory_order_release); }
    };
    auto* holder = new Holder{block};
    QImage image(
        block->pages.Data(), size.width(), size.height(), static_cast<qsizetype>(size.width()) * 4,
        QImage::Format_RGB32, [](void* info) { delete static_cast<Holder*>(info); }, holder);
    // No image took over the holder; deleting it frees the block again.
    if (image.isNull()) {
        delete holder;
        return QImage(size, QImage::Format_RGB32);
    }
    return image;
}
