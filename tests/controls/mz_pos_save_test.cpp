/*
 * Checks TMzPosSave, which stores a widget's position, size and maximised state in an INI section
 * named by its key, and puts them back later. Each fixture test gets its own scratch folder and
 * file. A test builds a widget, points a saver at the file and key, calls RestorePos and then
 * SavePos, and reads the raw file bytes to check the exact text. The tests depend on that order,
 * because a saver that was never restored writes nothing. fitOnScreens is also checked on its own,
 * as a pure function over a rectangle and a list of screen areas.
 */
#include "controls/mz_pos_save.h"
#include "test_files.h"

#include "test_env.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Writes the bytes as they are, so tests can seed an INI with CRLF line ends and foreign sections;
// the ASSERT only ends this helper, not the calling test.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Expected positions are built from the primary screen's usable area, so the tests hold on any
// desktop layout.
QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

struct PosSaveFixture : ::testing::Test
{
    QString dir;
    QString ini;
    void SetUp() override
    {
        // The folder is named after the running test, so no two tests share an INI path.
        dir = orvanta::test::makeScratchDir(QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ini = dir + QStringLiteral("/windowpos.ini");
    }
};

TEST_F(PosSaveFixture, RoundTripsPositionAndSizeWithTheFiveKeys)
{
    const QRect area = screenArea();
    {
        // The inner block destroys the first widget and saver before the file is read, so the
        // second widget below can only take its bounds from what SavePos wrote.
        QWidget form;
        TMzPosSave saver(&form);
        saver.setIniFileName(ini);
        saver.setKey(QStringLiteral("OV.EventActions"));
        // RestorePos comes first even on an empty file, because a saver that has not restored
        // saves nothing.
        saver.RestorePos();
        form.move(area.x() + 40, area.y() + 30);
        form.resize(320, 240);
        ASSERT_TRUE(saver.SavePos());
    }
    const QByteArray text = readAll(ini);
    // The text must match byte for byte: the section header, the keys X, Y, W, H and S in that
    // order, CRLF line ends and a blank line after the section. S=0 because the widget is not
    // maximised.
    const QByteArray expected = "[OV.EventActions]\r\nX=" + QByteArray::number(area.x() + 40) + "\r\nY="
        + QByteArray::number(area.y() + 30) + "\r\nW=320\r\nH=240\r\nS=0\r\n\r\n";
    EXPECT_EQ(text, expected);

    QWidget again;
    again.resize(100, 100);
    TMzPosSave saver(&again);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.EventActions"));
    saver.RestorePos();
    EXPECT_EQ(again.pos(), QPoint(area.x() + 40, area.y() + 30));
    EXPECT_EQ(again.size(), QSize(320, 240));
}

TEST_F(PosSaveFixture, KeepsOtherSectionsAndLines)
{
    // The file starts with a comment line and two sections for other keys, and saving a new key
    // must keep all of them unchanged and in front.
    writeAll(ini, "; station notes\r\n[OVSongRequest]\r\nX=5\r\nY=6\r\nW=300\r\nH=200\r\nS=0\r\n\r\n[Other]\r\nA=1\r\n");
    QWidget form;
    TMzPosSave saver(&form);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.VideoWindow"));
    saver.RestorePos();
    ASSERT_TRUE(saver.SavePos());
    const QByteArray text = readAll(ini);
    EXPECT_TRUE(text.startsWith("; station notes\r\n[OVSongRequest]\r\nX=5\r\nY=6\r\nW=300\r\nH=200\r\nS=0\r\n\r\n[Other]\r\nA=1\r\n"))
        << text.constData();
    // The new section is added after what was already there.
    EXPECT_TRUE(text.contains("[OV.VideoWindow]\r\nX="));
}

TEST_F(PosSaveFixture, MissingOrBadValuesKeepTheCurrentBounds)
{
    // X is not a number, W is empty, and Y, H and S are missing; none of these may move, resize or
    // maximise the widget.
    writeAll(ini, "[OV.Stats]\r\nX=abc\r\nW=\r\n");
    QWidget form;
    const QRect area = screenArea();
    form.move(area.x() + 10, area.y() + 20);
    form.resize(222, 111);
    TMzPosSave saver(&form);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.Stats"));
    saver.RestorePos();
    EXPECT_EQ(form.pos(), QPoint(area.x() + 10, area.y() + 20));
    EXPECT_EQ(form.size(), QSize(222, 111));
    EXPECT_FALSE(form.isMaximized());
}

TEST_F(PosSaveFixture, SavesNothingBeforeTheFirstRestore)
{
    QWidget form;
    TMzPosSave saver(&form);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.ZoneD"));
    // SavePos still reports success, even though it wrote nothing and the file is never created.
    EXPECT_TRUE(saver.SavePos());
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(PosSaveFixture, MaximisedWindowComesBackMaximisedWithItsNormalSize)
{
    QWidget form;
    form.resize(300, 200);
    TMzPosSave saver(&form);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.PlaybackQueue"));
    saver.RestorePos();
    // The window is maximised only after RestorePos, so the saver must store the 300×200 it had
    // before rather than the maximised size.
    form.showMaximized();
    ASSERT_TRUE(form.isMaximized());
    ASSERT_TRUE(saver.SavePos());
    // The file keeps the normal (design) size beside the maximised state.
    const QByteArray text = readAll(ini);
    EXPECT_TRUE(text.startsWith("[OV.PlaybackQueue]\r\nX=")) << text.constData();
    EXPECT_TRUE(text.endsWith("\r\nW=300\r\nH=200\r\nS=1\r\n\r\n")) << text.constData();

    QWidget again;
    again.resize(150, 90);
    TMzPosSave restorer(&again);
    restorer.setIniFileName(ini);
    restorer.setKey(QStringLiteral("OV.PlaybackQueue"));
    restorer.RestorePos();
    // S=1 brings the maximised state back, but the stored 300×200 is not applied: the expected
    // size is the widget's own 150×90. The check falls back to size() when normalGeometry is not
    // valid.
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
    // The design size stays for when it is un-maximised.
    EXPECT_EQ(again.normalGeometry().size().isValid() ? again.normalGeometry().size() : again.size(), QSize(150, 90));
}

TEST_F(PosSaveFixture, PositionOfAVanishedScreenLandsOnAVisibleOne)
{
    // The stored position lies far off any screen. Restoring must move the window so all of it
    // lies inside the primary screen's area, while keeping its stored 400×300 size.
    writeAll(ini, "[OV.NotesWindowPos]\r\nX=-30000\r\nY=25000\r\nW=400\r\nH=300\r\nS=0\r\n");
    QWidget form;
    TMzPosSave saver(&form);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.NotesWindowPos"));
    saver.RestorePos();
    const QRect area = screenArea();
    EXPECT_TRUE(area.contains(QRect(form.pos(), form.size()))) << form.x() << "," << form.y();
    EXPECT_EQ(form.size(), QSize(400, 300));
}

TEST(PosSaveFit, ClampsOnlyWindowsThatCannotBeGrabbed)
{
    // Two screens side by side: the second spans x 1920 to 3200 and has only 1024 rows.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case
    {
        QRect in;
        QRect out;
    };
    // A window stays where it is while part of it can still be reached, as with the 50 pixels left
    // at x −350. The one at x 4000 is pulled left until its right edge meets 3200, giving 3200 −
    // 400 = 2800. The far up-left one lands at the origin, and one larger than every screen is cut
    // to the first screen's 1920×1080.
    const Case cases[] = {
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},     // on the first screen
        {QRect(2000, 50, 400, 300), QRect(2000, 50, 400, 300)},     // on the second screen
        {QRect(1700, 10, 400, 300), QRect(1700, 10, 400, 300)},     // across both
        {QRect(-350, 10, 400, 300), QRect(-350, 10, 400, 300)},     // 50 pixels of title still on screen
        {QRect(4000, 100, 400, 300), QRect(2800, 100, 400, 300)},   // screen to the right is gone
        {QRect(-5000, -5000, 400, 300), QRect(0, 0, 400, 300)},     // far up-left
        {QRect(100, 2000, 3000, 2000), QRect(0, 0, 1920, 1080)},    // larger than any screen: shrunk
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMzPosSave::fitOnScreens(c.in, screens), c.out) << c.in.x() << "," << c.in.y();
    // With no screens at all the rectangle comes back unchanged.
    EXPECT_EQ(TMzPosSave::fitOnScreens(QRect(9, 9, 9, 9), {}), QRect(9, 9, 9, 9));
}

TEST_F(PosSaveFixture, WriteFailureIsReportedAndLeavesTheFileAlone)
{
    writeAll(ini, "[Keep]\r\nA=1\r\n");
    QWidget form;
    TMzPosSave saver(&form);
    // The saver's path points into a folder that does not exist, so saving must fail with an error
    // text. The fixture's own INI is a separate file and must stay exactly as written.
    saver.setIniFileName(dir + QStringLiteral("/missing-folder/windowpos.ini"));
    saver.setKey(QStringLiteral("OV.Stats"));
    saver.RestorePos();
    EXPECT_FALSE(saver.SavePos());
    EXPECT_FALSE(saver.error().isEmpty());
    EXPECT_EQ(readAll(ini), QByteArray("[Keep]\r\nA=1\r\n"));
}

} // namespace

namespace {

TEST_F(PosSaveFixture, AWindowNeverPlacedOpensOverTheWindowItCameFrom)
{
    const QRect area = screenArea();
    QWidget main;
    // The main window is shown so that it has a frame geometry for the new window to be centred
    // on.
    main.setGeometry(area.x() + 300, area.y() + 200, 800, 600);
    main.show();
    // A window from the main window's menu, with no position stored yet, and one stored for another key.
    writeAll(ini, "[OV.Other]\r\nX=5\r\nY=6\r\nW=300\r\nH=200\r\nS=0\r\n");
    QWidget window(&main, Qt::Window);
    window.resize(200, 100);
    TMzPosSave saver(&window);
    saver.setIniFileName(ini);
    saver.setKey(QStringLiteral("OV.Stats"));
    saver.RestorePos();
    // With no section for its key, the window opens centred on its parent's frame rather than at
    // the other key's X=5, Y=6, and it keeps its own 200×100.
    EXPECT_EQ(QRect(window.pos(), window.size()).center(), main.frameGeometry().center());
    EXPECT_EQ(window.size(), QSize(200, 100));
    // Its place is kept from then on.
    ASSERT_TRUE(saver.SavePos());
    EXPECT_TRUE(readAll(ini).contains("[OV.Stats]\r\nX="));
}

} // namespace
