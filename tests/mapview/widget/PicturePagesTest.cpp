// The view's pictures are made over blocks used again across resizes: a block
// must never be given to a new picture while an image (a copy of the old
// picture included) still refers to it, and a picture of any size within a
// block must behave as a picture of its own.

#include "mapview/widget/PicturePages.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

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
