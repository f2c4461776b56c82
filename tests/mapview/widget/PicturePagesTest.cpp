// The view's pictures are made over blocks used again across resizes: a block
// must never be given to a new picture while an image (a copy of the old
// picture included) still refers to it, and a picture of any size within a
// block must behave as a picture of its own.

#include "mapview/widget/PicturePages.h"
#include "platform/memory/PrefaultQueue.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

TEST(PicturePages, BlocksAreUsedAgainOnlyOnceNoImageRefersToThem)
{
    CPicturePages pages;
    const QSize screen(200, 100);
    QImage a = pages.Make(QSize(120, 60), screen);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.format(), QImage::Format_RGB32);
    EXPECT_EQ(a.bytesPerLine(), 120 * 4);
    EXPECT_EQ(a.sizeInBytes(), QImage(QSize(120, 60), QImage::Format_RGB32).sizeInBytes());
    a.fill(Qt::red);
    QImage copy = a; // shares a's pixels
    const uchar* first = a.constBits();

    // The old picture goes, but its copy still holds the block.
    a = QImage();
    QImage b = pages.Make(QSize(150, 80), screen);
    ASSERT_FALSE(b.isNull());
    EXPECT_NE(b.constBits(), first);
    b.fill(Qt::blue);
    EXPECT_EQ(copy.pixel(119, 59), QColor(Qt::red).rgb());
    EXPECT_EQ(pages.GetBlockCount(), 2U);

    // Once the copy goes too, a picture larger than the first, up to the
    // reserved size, is made over the same block.
    const uchar* second = b.constBits();
    copy = QImage();
    QImage c = pages.Make(screen, screen);
    EXPECT_EQ(c.constBits(), first);
    EXPECT_EQ(pages.GetBlockCount(), 2U);
    // A larger picture than any block gets a block of its own.
    QImage d = pages.Make(QSize(300, 120), screen);
    ASSERT_FALSE(d.isNull());
    EXPECT_NE(d.constBits(), first);
    EXPECT_NE(d.constBits(), second);

    // Drawing on a picture over a used block gives what a picture of its own gives.
    for (QImage* image : {&c, &d}) {
        QImage own(image->size(), QImage::Format_RGB32);
        for (QImage* target : {image, &own}) {
            target->fill(Qt::white);
            QPainter painter(target);
            painter.setPen(Qt::darkGreen);
            painter.drawLine(0, 0, target->width() - 1, target->height() - 1);
            painter.fillRect(10, 20, 30, 40, Qt::yellow);
        }
        EXPECT_TRUE(*image == own);
    }
}

TEST(PicturePages, EmptySizesGiveNullImages)
{
    CPicturePages pages;
    EXPECT_TRUE(pages.Make(QSize(0, 10), QSize(100, 100)).isNull());
    EXPECT_TRUE(pages.Make(QSize(10, 0), QSize()).isNull());
    EXPECT_EQ(pages.GetBlockCount(), 0U);
    // Without a size to reserve, the block is the picture's.
    QImage image = pages.Make(QSize(10, 10), QSize());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(pages.GetBlockCount(), 1U);
}

// Blocks made ahead are faulted in off the calling thread, and the pictures
// made next, up to the reserved size, lie in them: their pages are there
// before the pictures are first written.
TEST(PicturePages, ReservedBlocksAreFaultedInAndTakenByTheNextPictures)
{
    CPicturePages pages;
    const QSize screen(640, 480);
    pages.Reserve(screen, 3);
    EXPECT_EQ(pages.GetBlockCount(), 3U);
    pages.Reserve(screen, 3); // free blocks of the size count
    EXPECT_EQ(pages.GetBlockCount(), 3U);
    PrefaultQueue::WaitIdle();

    auto resident = [](const QImage& image) {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto from = reinterpret_cast<std::uintptr_t>(image.constBits()) / page * page;
        const auto to = reinterpret_cast<std::uintptr_t>(image.constBits()) + image.sizeInBytes();
        std::vector<unsigned char> pages((to - from + page - 1) / page);
        if (::mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0)
            return false;
        for (const unsigned char p : pages) {
            if ((p & 1) == 0)
                return false;
        }
        return true;
    };
    std::vector<QImage> pictures;
    std::set<const uchar*> blocks;
    for (const QSize& size : {QSize(320, 200), QSize(640, 480), QSize(500, 300)}) {
        pictures.push_back(pages.Make(size, screen));
        ASSERT_FALSE(pictures.back().isNull());
        EXPECT_TRUE(resident(pictures.back())) << size.width();
        blocks.insert(pictures.back().constBits());
    }
    EXPECT_EQ(blocks.size(), 3U);
    EXPECT_EQ(pages.GetBlockCount(), 3U);
}
