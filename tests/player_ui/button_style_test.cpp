/*
 * Tests the style loader against style folders built under a scratch DataFolder. InitStyle picks a
 * folder under "Style/", falling back to "Minimal". LoadImages gives each TMzButton the pictures
 * named for it, and AlignLeft or AlignCenter then size and place the buttons from those pictures
 * and the style.ini values. The fixture swaps DataFolder for each test and restores it. The
 * helpers write solid red PNGs of a chosen size, so a loaded picture's width shows which file was
 * used.
 */
#include "player/ui/style/button_style.h"

#include "controls/mz_button.h"
#include "core/settings/com_datafolder.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

void picture(const QString &AFile, int AW, int AH)
{
    // The folder is created first, since QImage::save does not create missing folders.
    QDir().mkpath(QFileInfo(AFile).path());
    QImage img(AW, AH, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(AFile, "PNG"));
}

void styleIni(const QString &ADir, const QByteArray &AText)
{
    QDir().mkpath(ADir);
    QFile f(ADir + QStringLiteral("/style.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text follows a "[Style]" header with CRLF line ends; the QFile destructor closes the
    // file.
    f.write("[Style]\r\n" + AText);
}

class ButtonStyle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOld = DataFolder;
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("styles")) + QLatin1Char('/');
        Style = DataFolder + QStringLiteral("Style/");
    }
    void TearDown() override { DataFolder = FOld; }
    // Keep owns the buttons, so the returned raw pointers stay valid for the whole test.
    QList<TMzButton *> buttons(int N)
    {
        QList<TMzButton *> l;
        for (int i = 0; i < N; ++i) {
            Keep.push_back(std::make_unique<TMzButton>());
            l << Keep.back().get();
        }
        return l;
    }
    QString FOld, Style;
    std::vector<std::unique_ptr<TMzButton>> Keep;
};

} // namespace

// A missing or unsafe style name falls back to "Minimal"; with that missing too pictures stay as they were.
TEST_F(ButtonStyle, FallsBackToMinimalAndKeepsPicturesWithoutOne)
{
    auto b = buttons(1);
    // A 10-pixel picture marks that LoadImages leaves a button alone when no style file exists.
    QPixmap mine(10, 10);
    b[0]->setImg_Normal(mine);
    TButtonStyleLoader none(96);
    none.InitStyle(QStringLiteral("Gone"));
    EXPECT_EQ(none.LDir, Style + QStringLiteral("Minimal/"));
    EXPECT_TRUE(none.ShiftCaption());
    none.LoadImages(b, {QStringLiteral("play")});
    EXPECT_EQ(b[0]->Img_Normal().width(), 10);

    picture(Style + QStringLiteral("Minimal/play.png"), 30, 20);
    picture(Style + QStringLiteral("Minimal/play_1.png"), 31, 20);
    picture(Style + QStringLiteral("Minimal/play_2.png"), 32, 20);
    picture(Style + QStringLiteral("Minimal/play_3.png"), 33, 20);
    QDir().mkpath(Style + QStringLiteral("Other"));
    picture(DataFolder + QStringLiteral("Elsewhere/play.png"), 50, 50);
    // Names that climb out of "Style/", a missing folder and an empty name all fall back to
    // Minimal, even though "Elsewhere/play.png" exists.
    for (const QString &name : {QStringLiteral("../Elsewhere"), QStringLiteral("Other/../../Elsewhere"),
                                QStringLiteral("Missing"), QString()}) {
        TButtonStyleLoader l(96);
        l.InitStyle(name);
        EXPECT_EQ(l.LDir, Style + QStringLiteral("Minimal/")) << qPrintable(name);
    }
    TButtonStyleLoader l(96);
    l.InitStyle(QStringLiteral("Minimal"));
    l.LoadImages(b, {QStringLiteral("play")});
    // Widths 30, 31 and 32 identify play.png, play_1.png and play_2.png as the normal, over and
    // down-and-over pictures.
    EXPECT_EQ(b[0]->Img_Normal().width(), 30);
    EXPECT_EQ(b[0]->Img_Over().width(), 31);
    EXPECT_EQ(b[0]->Img_DownAndOver().width(), 32);
    EXPECT_TRUE(b[0]->Img_Down().isNull()) << "the down picture is for check buttons only";
}

// The "2x" pictures are used above 1.5 times 96 pixels per inch only; they are drawn at half size.
TEST_F(ButtonStyle, DoubleSizePicturesAboveOneAndAHalf)
{
    const QString dir = Style + QStringLiteral("Big/");
    picture(dir + QStringLiteral("stop.png"), 32, 32);
    picture(dir + QStringLiteral("2x/stop.png"), 64, 64);
    struct Case
    {
        int ppi;
        bool twoX;
        int size;
    };
    // 144 is exactly 1.5 × 96, so only 145 and above use "2x". At 144 the 32 px picture scales to
    // 32 × 144 / 96 = 48. At 145 the 64 px picture at half size gives 32 × 145 / 96 ≈ 48. At 192
    // it is 64.
    for (const Case &c : {Case{144, false, 48}, Case{145, true, 48}, Case{192, true, 64}}) {
        TButtonStyleLoader l(c.ppi);
        l.InitStyle(QStringLiteral("Big"));
        EXPECT_EQ(l.DoubleSizeImg, c.twoX) << c.ppi;
        auto b = buttons(1);
        l.LoadImages(b, {QStringLiteral("stop")});
        EXPECT_EQ(l.AlignLeft(10, 100, b, {QStringLiteral("stop")}), 10 + c.size + l.Spacing()) << c.ppi;
        // Buttons are centred on the given y: 100 − 48 / 2 = 76 is the top.
        EXPECT_EQ(b[0]->geometry(), QRect(10, 100 - c.size / 2, c.size, c.size)) << c.ppi;
    }
}

// PlaySize without DefaultSize fixes the play button only; the spacing is scaled.
TEST_F(ButtonStyle, LeftLayoutWithAFixedPlaySize)
{
    const QString dir = Style + QStringLiteral("Fixed/");
    // At 192 ppi everything doubles: PlaySize 48 → 96, spacing 3 → 6, and stop 30×24 → 60×48. Play
    // sits at y 50 − 48 = 2 and stop at 50 − 24 = 26, and the return is 96 + 6 + 60 + 6 = 168.
    styleIni(dir, "PlaySize=48\r\nButtonSpacing=3\r\nShiftCaption=0\r\nCenterAlign=1\r\n");
    picture(dir + QStringLiteral("play.png"), 20, 20);
    picture(dir + QStringLiteral("stop.png"), 30, 24);
    TButtonStyleLoader l(192);
    l.InitStyle(QStringLiteral("Fixed"));
    EXPECT_FALSE(l.ShiftCaption());
    EXPECT_TRUE(l.CenterAlign());
    const QStringList names{QStringLiteral("play"), QStringLiteral("stop")};
    auto b = buttons(2);
    l.LoadImages(b, names);
    EXPECT_EQ(l.AlignLeft(0, 50, b, names), 96 + 6 + 60 + 6);
    EXPECT_EQ(b[0]->geometry(), QRect(0, 2, 96, 96));
    EXPECT_EQ(b[1]->geometry(), QRect(102, 26, 60, 48));
}

// Centred layout: mode buttons scaled, a gap after "break" and "shuffle" and before "repeat" and
// "repeatlist"; the row is centred on the sum of the widths without the gaps.
TEST_F(ButtonStyle, CentredLayoutWithModeButtons)
{
    const QString dir = Style + QStringLiteral("Centre/");
    // ScaleModeBtn=50 halves the mode buttons, "break" and "repeat", from 40×30 to 20×15.
    // ModeBtnSpacing=4 is the gap after "break" and before "repeat", while play and next touch (64
    // + 40 = 104). Tops: 30 − 15/2 = 23 and 30 − 30/2 = 15.
    styleIni(dir, "ScaleModeBtn=50\r\nModeBtnSpacing=4\r\n");
    const QStringList names{QStringLiteral("break"), QStringLiteral("play"), QStringLiteral("next"),
                            QStringLiteral("repeat")};
    for (const QString &n : names)
        picture(dir + n + QStringLiteral(".png"), 40, 30);
    TButtonStyleLoader l(96);
    l.InitStyle(QStringLiteral("Centre"));
    auto b = buttons(4);
    l.LoadImages(b, names);
    l.AlignCenter(QRect(0, 0, 200, 60), b, names, false, false);
    // Widths 20, 40, 40, 20 (sum 120): x starts at 100 - 60 = 40.
    EXPECT_EQ(b[0]->geometry(), QRect(40, 23, 20, 15));
    EXPECT_EQ(b[1]->geometry(), QRect(64, 15, 40, 30));
    EXPECT_EQ(b[2]->geometry(), QRect(104, 15, 40, 30));
    EXPECT_EQ(b[3]->geometry(), QRect(148, 23, 20, 15));
    // With both flags set, the row starts at the rect's left edge: 5 + 20 + 4 + 40 + 40 + 4 = 113
    // for the last button.
    l.AlignCenter(QRect(5, 0, 200, 60), b, names, true, true);
    EXPECT_EQ(b[0]->x(), 5);
    EXPECT_EQ(b[3]->x(), 113);
}
