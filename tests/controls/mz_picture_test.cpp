/*
 * Checks picture decoding, square fitting, letter-boxing and stretching through four free
 * functions. Test pictures are made in memory: filled builds a one-colour RGB32 image, and encode
 * writes it in a named format into a byte array. Each test therefore feeds real encoded bytes
 * without touching disk. The loader is judged by its optional result and the size of what it
 * returns. The resizer is judged by decoding its PNG output and sampling single pixels.
 */
#include "controls/mz_imageresize.h"
#include "controls/mz_picture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Writes the image through a QBuffer over data, so the returned bytes are exactly what
// QImage::save wrote for that format.
QByteArray encode(const QImage &img, const char *format)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return data;
}

QImage filled(int w, int h, const QColor &c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(PictureLoading, RecognisesFormatsByTheirFirstBytes)
{
    const QImage img = filled(12, 7, QColor(200, 40, 40));
    // The same 12×7 image is encoded three ways, and the streamed format name tells which one
    // failed.
    for (const char *format : {"PNG", "JPG", "BMP"}) {
        const auto g = LoadGraphicFromStream(encode(img, format));
        ASSERT_TRUE(g.has_value()) << format;
        EXPECT_EQ(g->size(), QSize(12, 7)) << format;
    }
    // A GIF built by hand (Qt has no GIF writer): one white pixel.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    const auto g = LoadGraphicFromStream(gif);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->size(), QSize(1, 1));
}

TEST(PictureLoading, RefusesShortUnknownAndBrokenData)
{
    // A bare PNG signature and three bytes too short to be any picture give no value, and so does
    // a RIFF/WEBP header, which the loader does not take.
    EXPECT_FALSE(LoadGraphicFromStream(QByteArray("\x89PNG\r\n\x1A\n", 8)).has_value());
    EXPECT_FALSE(LoadGraphicFromStream(QByteArray("\xFF\xD8\xFF", 3)).has_value());
    EXPECT_FALSE(LoadGraphicFromStream(QByteArray("RIFF....WEBPVP8 ")).has_value());
    QByteArray jpeg = encode(filled(64, 64, Qt::blue), "JPG");
    jpeg.truncate(40); // decoding fails part-way
    EXPECT_FALSE(LoadGraphicFromStream(jpeg).has_value());
    // A PNG signature with a BMP behind it is taken as PNG and fails, never as a BMP.
    QByteArray fake = QByteArray("\x89PNG\r\n\x1A\n", 8) + encode(filled(4, 4, Qt::red), "BMP");
    EXPECT_FALSE(LoadGraphicFromStream(fake).has_value());
}

TEST(PictureResize, FitsIntoTheSquareKeepingTheAspect)
{
    // The longer side becomes the square's edge and the other side scales by the same factor, so
    // 400×200 into 100 gives 100×50.
    EXPECT_EQ(FitIntoSquare(400, 200, 100), QSize(100, 50));
    EXPECT_EQ(FitIntoSquare(200, 400, 100), QSize(50, 100));
    // Scaling up is allowed: a 200×200 square fitted into 1024 fills the full 1024×1024.
    EXPECT_EQ(FitIntoSquare(200, 200, 1024), QSize(1024, 1024));
    // 300×7 into 400 scales by 4/3, so the height 7 becomes 9.33, kept as 9.
    EXPECT_EQ(FitIntoSquare(300, 7, 400), QSize(400, 9));
    // A zero width is expected to give 400×0.
    EXPECT_EQ(FitIntoSquare(0, 7, 400), QSize(400, 0));
}

TEST(PictureResize, LetterBoxesOnBlackAsAnRgbPng)
{
    const QByteArray src = encode(filled(400, 200, QColor(250, 250, 250)), "PNG");
    // A 400×200 picture fitted into 100 becomes 100×50 and is centred on a 100×100 black square,
    // so the picture band runs from row 25 to row 74.
    const auto png = ResizePictureToPng(&src, 100);
    ASSERT_TRUE(png.has_value());
    ASSERT_TRUE(png->startsWith("\x89PNG"));
    const QImage out = QImage::fromData(*png, "PNG");
    EXPECT_EQ(out.size(), QSize(100, 100));
    // The output must be opaque RGB even though letter-boxing leaves rows with no picture.
    EXPECT_FALSE(out.hasAlphaChannel());
    EXPECT_EQ(out.pixelColor(50, 10), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(50, 90), QColor(Qt::black));
    // Rows 26 and 73 lie one inside each edge of the band and row 24 lies one above it, so the
    // checks do not depend on the exact edge rows.
    EXPECT_EQ(out.pixelColor(50, 26), QColor(250, 250, 250));
    EXPECT_EQ(out.pixelColor(50, 73), QColor(250, 250, 250));
    EXPECT_EQ(out.pixelColor(50, 24), QColor(Qt::black));
}

TEST(PictureResize, ScalesUpUndecodableGivesBlackNoneGivesNothing)
{
    const QByteArray src = encode(filled(200, 200, Qt::red), "PNG");
    // A 200×200 source scaled to 1024 keeps its colour out to the far corner, so it is stretched,
    // not padded.
    const auto big = ResizePictureToPng(&src, 1024);
    ASSERT_TRUE(big.has_value());
    const QImage out = QImage::fromData(*big);
    EXPECT_EQ(out.size(), QSize(1024, 1024));
    EXPECT_EQ(out.pixelColor(1000, 1000), QColor(Qt::red));

    const QByteArray junk("not a picture at all");
    // Bytes that decode to no picture still give a PNG, filled black, rather than no value.
    const auto black = ResizePictureToPng(&junk, 64);
    ASSERT_TRUE(black.has_value());
    EXPECT_EQ(QImage::fromData(*black).pixelColor(32, 32), QColor(Qt::black));

    // Only a missing source or a zero edge size gives no value.
    EXPECT_FALSE(ResizePictureToPng(nullptr, 64).has_value());
    EXPECT_FALSE(ResizePictureToPng(&src, 0).has_value());
}

TEST(PictureStretch, StretchesTheGraphicOrAGreyPlaceholder)
{
    // With no graphic the result is a grey bitmap of the asked size, checked at two opposite
    // corners.
    const QImage grey = StretchGraphicToBitmap(nullptr, 40, 30);
    EXPECT_EQ(grey.size(), QSize(40, 30));
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(0x78, 0x78, 0x78));
    EXPECT_EQ(grey.pixelColor(39, 29), QColor(0x78, 0x78, 0x78));

    const QImage red = filled(5, 5, Qt::red);
    // A 5×5 image is stretched to 50×20 without keeping its aspect.
    const QImage big = StretchGraphicToBitmap(&red, 50, 20);
    EXPECT_EQ(big.size(), QSize(50, 20));
    EXPECT_EQ(big.pixelColor(25, 10), QColor(Qt::red));
    // A zero width gives a null image.
    EXPECT_TRUE(StretchGraphicToBitmap(&red, 0, 10).isNull());
}

} // namespace
