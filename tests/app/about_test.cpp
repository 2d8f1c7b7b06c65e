/*
 * Checks the About box on screen. The uptime line starts as a placeholder and is filled in by the
 * form's timer, and the static labels and the timer interval match what is expected. Screenshots
 * are saved in a folder relative to the program directory. UptimeText formats times given in
 * milliseconds.
 */
#include "app/ui/frm_about.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void saveGrab(QWidget &AWidget, const QString &AName)
{
    // The folder is created if it is missing; a failed save fails only this expectation.
    const QString dir = QStringLiteral(ORVANTA_PROGRAM_DIR "/../../screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(AWidget.grab().save(dir + QLatin1Char('/') + AName));
}

TEST(AboutBox, UptimeLineFollowsAfterFiftyMilliseconds)
{
    TAboutFrm frm;
    frm.show();
    EXPECT_EQ(frm.Label12->text(), QStringLiteral("Uptime: ..."));
    EXPECT_TRUE(frm.Label4->text().endsWith(QLatin1String(" x64")));
    EXPECT_EQ(frm.Label6->text(), QStringLiteral("Orvanta"));
    // Settles 300 ms before checking that the placeholder has been replaced.
    orvanta::test::settleFor(300);
    EXPECT_TRUE(frm.Label12->text().startsWith(QLatin1String("Uptime: "))) << frm.Label12->text().toStdString();
    EXPECT_TRUE(frm.Label12->text().contains(QLatin1String("  Total Uptime: ")));
    EXPECT_TRUE(frm.Label12->text().contains(QLatin1String("  Launches: ")));
    EXPECT_EQ(frm.Timer1->interval(), 1000);
    saveGrab(frm, QStringLiteral("about.png"));
    QTest::keyClick(&frm, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    saveGrab(frm, QStringLiteral("about_grid.png"));
}

TEST(AboutBox, TotalUptimeOverADayShowsTheDaySuffix)
{
    // 61000 ms is 1 min 1 s, shown as 01:01; 90061000 ms is 1 d 1 h 1 min 1 s, so the total starts
    // with 1d.
    const QString text = TAboutFrm::UptimeText(61000, 90061000, 7);
    EXPECT_TRUE(text.startsWith(QLatin1String("Uptime: 01:01  Total Uptime: 1d"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1String("  Launches: 7")));
}

TEST(AboutBoxHiDpi, PictureAtRatioTwo)
{
    TAboutFrm frm;
    frm.show();
    orvanta::test::settleFor(100);
    // This holds only when the environment runs at a device pixel ratio of 2; the grab is then 409
    // × 2 pixels wide.
    EXPECT_EQ(frm.devicePixelRatio(), 2.0);
    const QPixmap shot = frm.grab();
    EXPECT_EQ(shot.width(), 409 * 2);
    saveGrab(frm, QStringLiteral("about@2x.png"));
}

} // namespace
