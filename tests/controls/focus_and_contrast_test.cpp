// What the self-painted controls show that an operator must be able to see: the focus mark whatever the
// style and however the focus came, and captions, scales and the add button that read on dark faces.
#include "controls/mz_button.h"
#include "controls/mz_level_graph.h"
#include "controls/now_playing_bar.h"
#include "controls/qv_smart_tabs.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

double luminance(QRgb c)
{
    return (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0;
}

// Pixels of `img` inside `r` for which `test` holds.
int countPixels(const QImage &img, const QRect &r, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += test(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// The pixels that differ between two pictures of one widget and are near black or near white.
struct Difference
{
    int dark = 0;
    int light = 0;
};

Difference difference(const QImage &before, const QImage &after)
{
    Difference d;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            const QRgb a = after.pixel(x, y);
            if (a == before.pixel(x, y))
                continue;
            d.dark += luminance(a) < 0.25 ? 1 : 0;
            d.light += luminance(a) > 0.75 ? 1 : 0;
        }
    return d;
}

TEST(FocusMark, ShowsAfterFocusFromCode)
{
    QWidget form;
    form.resize(700, 80);
    auto *button = new TMzButton(&form);
    button->setGeometry(10, 10, 60, 40);
    QPixmap face(60, 40);
    face.fill(QColor(0x30, 0x30, 0x30)); // a dark skin: a dark-only mark would vanish
    button->setImg_Normal(face);
    auto *mic = new TMzButton2(&form);
    mic->setGeometry(80, 10, 80, 30);
    mic->setCaption(QStringLiteral("MIC"));
    auto *bar = new TNowPlayingBar(&form);
    bar->setGeometry(170, 10, 300, 40);
    bar->SetTitle(QStringLiteral("Title"));
    auto *tabs = new TqvSmartTabs(&form);
    tabs->setGeometry(480, 10, 210, 28);
    tabs->SetCaptions({QStringLiteral("One"), QStringLiteral("Two")});
    tabs->setFocusPolicy(Qt::StrongFocus);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    for (QWidget *w : {static_cast<QWidget *>(button), static_cast<QWidget *>(mic), static_cast<QWidget *>(bar),
                       static_cast<QWidget *>(tabs)}) {
        form.setFocus();
        const QImage before = w->grab().toImage();
        w->setFocus(Qt::OtherFocusReason); // from code, not from a key
        ASSERT_TRUE(w->hasFocus()) << w->metaObject()->className();
        // Black and white dots: whichever differs from the face shows.
        const Difference d = difference(before, w->grab().toImage());
        EXPECT_GT(d.dark + d.light, 40) << w->metaObject()->className();
    }
}

TEST(Contrast, LevelMeterScaleReadsOnADarkFaceAndTakesTheHostsColour)
{
    TMzLevelGraph2 meter;
    meter.resize(60, 200);
    meter.setBackColor(0); // black, the default face
    meter.show();
    auto scaleArea = [&] { return QRect(meter.width() / 3, 0, meter.width() / 3, meter.height()); }; // between the bars
    const QImage automatic = meter.grab().toImage();
    EXPECT_GT(countPixels(automatic, scaleArea(), [](QRgb c) { return luminance(c) > 0.6; }), 20);

    meter.setScaleColor(orvanta::rgbToColorRef(0xFF, 0xFF, 0x00));
    meter.update();
    const QImage yellow = meter.grab().toImage();
    EXPECT_GT(countPixels(yellow, scaleArea(), [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 80; }),
              20);

    meter.setBackColor(orvanta::rgbToColorRef(0xF0, 0xF0, 0xF0)); // a light face gets dark numbers
    meter.setScaleColor(orvanta::kNoColor);
    meter.update();
    const QImage light = meter.grab().toImage();
    EXPECT_GT(countPixels(light, scaleArea(), [](QRgb c) { return luminance(c) < 0.3; }), 20);
}

TEST(Contrast, NowPlayingTitleReadsOnADarkFaceAndTakesTheHostsColour)
{
    TNowPlayingBar bar;
    bar.resize(300, 40);
    bar.SetLabelMode(true);
    bar.SetBackColor(orvanta::rgbToColorRef(0x20, 0x20, 0x28));
    bar.SetTitle(QStringLiteral("Evening news"));
    bar.show();
    const QRect inner = bar.rect().adjusted(2, 2, -2, -2);
    EXPECT_GT(countPixels(bar.grab().toImage(), inner, [](QRgb c) { return luminance(c) > 0.7; }), 30);

    bar.SetTitleColor(orvanta::rgbToColorRef(0xFF, 0x40, 0x40));
    bar.NeedRedraw();
    bar.repaint();
    EXPECT_GT(countPixels(bar.grab().toImage(), inner,
                          [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 110 && qBlue(c) < 110; }),
              30);
}

TEST(Contrast, AddButtonShowsOnADarkBar)
{
    TqvSmartTabs tabs;
    tabs.resize(300, 28);
    tabs.SetColorBackground(orvanta::rgbToColorRef(0x1C, 0x1C, 0x22));
    tabs.SetColor(orvanta::rgbToColorRef(0x30, 0x30, 0x3A));
    tabs.SetCaptions({QStringLiteral("One")});
    tabs.show();
    const QImage img = tabs.grab().toImage();
    const QRect button = tabs.AddButtonPolygon().boundingRect();
    EXPECT_GT(countPixels(img, button, [](QRgb c) { return luminance(c) > 0.7; }), 10);
}

} // namespace
