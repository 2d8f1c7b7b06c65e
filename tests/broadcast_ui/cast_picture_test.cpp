// The artwork the outputs send: large pictures become the installed scaler's 400 × 400 PNG, what it cannot
// read goes as it came, and very large pictures go empty.

#include "broadcast/outputs/bo_titles.h"
#include "broadcast/ui/cast_picture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <random>

namespace {

// The fixed seed makes the picture the same on every run. Random pixels resist compression, so a
// 1600 × 900 JPEG saved at quality 100 comes out large.
QByteArray NoisePicture(int AWidth, int AHeight, const char *AFormat)
{
    QImage img(AWidth, AHeight, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < AHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < AWidth; ++x)
            line[x] = qRgb(int(rng() & 0xFF), int(rng() & 0xFF), int(rng() & 0xFF));
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, AFormat, 100);
    return out;
}

// Kind is the value CastArtworkToSend must write to its out parameter, and Sent is the form the
// returned bytes must take.
struct ArtworkCase {
    const char *Name;
    QByteArray Picture;
    bool Scaler;
    std::uint32_t Kind;
    enum { AsItCame, Rendition, Empty } Sent;
};

TEST(CastArtwork, LargePicturesAreScaledOrDropped)
{
    // The two asserts keep the picture between 523680 bytes and 12 MiB (12582912), the band where
    // the scaler is used.
    const QByteArray bigJpeg = NoisePicture(1600, 900, "JPG");
    ASSERT_GE(bigJpeg.size(), 523680);
    ASSERT_LT(bigJpeg.size(), 12582912);
    const QByteArray smallPng = NoisePicture(100, 80, "PNG");
    ASSERT_LT(smallPng.size(), 523680);
    // 600002 bytes, above the scaling size, yet not a picture the scaler can read.
    const QByteArray unreadable = QByteArray("\xFF\xD8") + QByteArray(600000, '\x11');
    // 2 + 523677 = 523679 bytes, one byte under the size the large JPEG must reach.
    const QByteArray bitmapBelow = QByteArray("BM") + QByteArray(523677, '\0');
    const ArtworkCase cases[] = {
        {"large JPEG, scaled", bigJpeg, true, 1, ArtworkCase::Rendition},
        {"large JPEG without a scaler", bigJpeg, false, 0, ArtworkCase::AsItCame},
        {"small PNG stays", smallPng, true, 1, ArtworkCase::AsItCame},
        {"unreadable picture goes as it came", unreadable, true, 0, ArtworkCase::AsItCame},
        {"from 12 MiB on, empty", QByteArray(12582912, 'G'), true, 1, ArtworkCase::Empty},
        {"just below the scaling size", bitmapBelow, true, 2, ArtworkCase::AsItCame},
    };
    for (const ArtworkCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Scaler)
            InstallCastPictureResizer();
        else
            RemoveCastPictureResizer();
        // Presetting 99 proves that every case writes kind.
        std::uint32_t kind = 99;
        const QByteArray sent = CastArtworkToSend(c.Picture, kind);
        EXPECT_EQ(kind, c.Kind);
        switch (c.Sent) {
        case ArtworkCase::AsItCame:
            EXPECT_EQ(sent, c.Picture);
            break;
        case ArtworkCase::Empty:
            EXPECT_TRUE(sent.isEmpty());
            break;
        case ArtworkCase::Rendition: {
            QImage img;
            ASSERT_TRUE(img.loadFromData(sent, "PNG"));
            EXPECT_EQ(img.size(), QSize(400, 400));
            // 16:9 kept: black bands above and below, the picture in the middle.
            EXPECT_EQ(img.pixel(200, 10), qRgb(0, 0, 0));
            EXPECT_EQ(img.pixel(200, 389), qRgb(0, 0, 0));
            int lit = 0;
            for (int x = 0; x < 400; ++x)
                lit += img.pixel(x, 200) != qRgb(0, 0, 0);
            // At least 391 of the 400 pixels on the middle row must be non-black, where the noise
            // picture sits.
            EXPECT_GT(lit, 390);
            break;
        }
        }
    }
    // The scaler is removed so that later tests start without one.
    RemoveCastPictureResizer();
}

} // namespace
