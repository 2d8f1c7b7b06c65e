// The settings dialog's small dialogs: the values they convert and check without a window, and the
// dialogs themselves driven offscreen through the seam the settings dialog and the main window call.

#include "sub_dialogs_util.h"

#include "controls/bar.h"
#include "core/settings/com_filetypes.h"
#include "mariadb_server.h"
#include "modal_dialogs.h"
#include "scheduler/ui/frm_eventactions.h"
#include "screenshots.h"
#include "settingsui/beds/filetype_bed_values.h"
#include "settingsui/database/database_values.h"
#include "settingsui/mic/mic_values.h"
#include "settingsui/startup/startup_values.h"
#include "settingsui/style/window_styles.h"
#include "settingsui/ui/frm_autoexec.h"
#include "settingsui/ui/frm_database.h"
#include "settingsui/ui/frm_defaultartwork.h"
#include "settingsui/ui/frm_ft_bed.h"
#include "settingsui/ui/frm_ftselect.h"
#include "settingsui/ui/frm_micbed.h"
#include "settingsui/ui/frm_sidechain.h"
#include "settingsui/ui/frm_startupoptions.h"
#include "require_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTcpServer>
#include <QTest>

#include <cmath>
#include <tuple>

using namespace sdtest;
using orvanta::test::whenModal;

namespace {

// Fills an AW by AH RGB32 image with one colour, saves it as PNG at AFile and returns the same
// path, so a call can be passed straight to Change. A failed save is recorded but does not stop
// the test.
QString writePicture(const QString &AFile, int AW, int AH, QColor AColor)
{
    QImage img(AW, AH, QImage::Format_RGB32);
    img.fill(AColor);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and can
    // only be used in functions returning void.
    EXPECT_TRUE(img.save(AFile, "PNG"));
    return AFile;
}

} // namespace

// --- values without a window ---

TEST(SubDialogValues, CommandRowsDropTheCommandSuffix)
{
    // Each row pairs an autostart entry with the text its row shows. The suffix is matched
    // regardless of case, a bare ".command" becomes empty, and "command" without the dot stays as
    // it is.
    const struct
    {
        const char *In, *Out;
    } cases[] = {{"stop.command", "stop"},
                 {"scheduler on.COMMAND", "scheduler on"},
                 {"/music/a.mp3", "/music/a.mp3"},
                 {".command", ""},
                 {"command", "command"}};
    // Streaming c.In names the failing input in the message.
    for (const auto &c : cases)
        EXPECT_EQ(AutoexecRowText(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
}

TEST(SubDialogValues, StoredValuesAreConvertedAndKeptInRange)
{
    // A local TSystemIni, not the fixture's one, so Store is checked on its own, with no global
    // settings involved.
    TSystemIni sys;
    TSidechainValues s;
    s.Threshold = -12.3;
    s.Attack = 10.9;
    s.Release = 1999.99;
    s.FadeIn = 1;
    s.FadeOut = 75.5;
    // Store truncates the whole-number fields toward zero instead of rounding: Attack 10.9 gives
    // 10 and Release 1999.99 gives 1999. Threshold keeps its fraction.
    s.Store(sys);
    EXPECT_DOUBLE_EQ(sys.MicSidechainThreshold, -12.3);
    EXPECT_EQ(sys.MicSidechainAttack, 10);
    EXPECT_EQ(sys.MicSidechainRelease, 1999);
    EXPECT_EQ(sys.MicSidechainFadeOut, 75);
    // Defaults are -10 dB threshold, 50 attack, 300 release, 50 fade-in and 75 fade-out. The
    // sidechain dialog's Reset test below expects these same numbers.
    const TSidechainValues d = TSidechainValues::Defaults();
    EXPECT_EQ(std::make_tuple(d.Threshold, d.Attack, d.Release, d.FadeIn, d.FadeOut),
              std::make_tuple(-10.0, 50.0, 300.0, 50.0, 75.0));

    // BedLevelDb rounds to the nearest whole number: 2.5 gives 3 and -2.4 gives -2. It caps at 30,
    // so 45 gives 30, and NaN gives 0.
    EXPECT_EQ(BedLevelDb(2.5), 3);
    EXPECT_EQ(BedLevelDb(-2.4), -2);
    EXPECT_EQ(BedLevelDb(45), 30);
    EXPECT_EQ(BedLevelDb(std::nan("")), 0);

    TPlayerIni player;
    TStartupOptionsValues o;
    o.StartupDelay = 250;
    o.StartMinimized = true;
    // A delay of 250 is stored as 100, the top of its range. The flag is copied unchanged.
    o.Store(player);
    EXPECT_EQ(player.StartupDelay, 100);
    EXPECT_TRUE(player.StartMinimized);
}

TEST(SubDialogValues, FileTypeBedAndChoices)
{
    TFileTypesArray types;
    AppendDefaultFileTypes(types, 0, 5);
    TPlFileType &t = *types.Items(3);
    // The stored list mixes CRLF and LF separators and has an empty line. Load splits on either
    // separator and drops the empty entry, which gives three files.
    t.BedFilename = QStringLiteral("/beds/a.mp3\r\n/beds/b.mp3\n\n/beds/c.mp3");
    TFileTypeBedValues bed = TFileTypeBedValues::Load(t);
    EXPECT_EQ(bed.Files, QStringList({"/beds/a.mp3", "/beds/b.mp3", "/beds/c.mp3"}));
    bed.Files.removeAt(1);
    bed.Level = -7.6;
    // Store joins the remaining files with CRLF and rounds the level to the nearest whole number,
    // so -7.6 becomes -8.
    bed.Store(t);
    EXPECT_EQ(t.BedFilename, QStringLiteral("/beds/a.mp3\r\n/beds/c.mp3"));
    EXPECT_EQ(t.BedLevel, -8);

    // A name of a type that no longer exists is not offered, so OK drops it.
    const QString kept = types.Items(4)->Name;
    // The rows start at item 2, so two fewer rows than types are expected. Names passed in are
    // checked only where a row for them exists, so "Gone" has no row.
    QList<TFileTypeChoice> rows = FileTypeChoices(types, {kept, QStringLiteral("Gone")});
    ASSERT_EQ(rows.size(), types.Count() - 2);
    EXPECT_EQ(rows.first().Name, types.Items(2)->Name);
    // CheckedFileTypes returns checked names in row order: item 2 comes before the kept item 4,
    // and "Gone" is dropped.
    rows.first().Checked = true;
    EXPECT_EQ(CheckedFileTypes(rows), QStringList({types.Items(2)->Name, kept}));
}

TEST(SubDialogValues, StyleNamesResolveToOfferedOnesOrTheSystemStyle)
{
    // An empty name, an unknown name and "Fusion" all resolve to "Windows". Offered names come
    // back exactly as typed, capitals included.
    const struct
    {
        const char *In, *Out;
    } cases[] = {{"", "Windows"},         {"Nonexistent", "Windows"}, {"Fusion", "Windows"},
                 {"graphite", "graphite"}, {"MIDNIGHT", "MIDNIGHT"},   {"Daylight", "Daylight"},
                 {"windows", "windows"}};
    for (const auto &c : cases)
        EXPECT_EQ(ResolveStyleName(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
    // Four style names are offered.
    EXPECT_EQ(UIStyleNames().size(), 4);
}

TEST(SubDialogValues, DatabaseNameIsCheckedAsTheConnectionDoes)
{
    // CheckDatabaseName returns an empty string for an accepted name and a message otherwise.
    // Letters, digits and underscores pass. An empty name, a semicolon, a hyphen or a space fails.
    TMySqlValues v;
    for (const char *good : {"orvanta", "tracks_2", "A"}) {
        v.Database = QString::fromLatin1(good);
        EXPECT_TRUE(v.CheckDatabaseName().isEmpty()) << good;
    }
    for (const char *bad : {"", "tracks; DROP TABLE x", "a-b", "name with space"}) {
        v.Database = QString::fromLatin1(bad);
        EXPECT_FALSE(v.CheckDatabaseName().isEmpty()) << bad;
    }
}

// --- start-up, sidechain, beds, file types ---

class StartupDialogs : public SubDialogFixture
{
};

TEST_F(StartupDialogs, OptionsAreStoredOnlyWithTheOwnersOk)
{
    // A dialog that owns the sub-dialog. The sub-dialog's OK only keeps its values until
    // StoreOwnedSubDialogs is called for this owner.
    QDialog owner;
    Player.StartupDelay = 5;
    // whenModal sets up the handler before the Show call below opens the dialog, so the handler
    // can drive it and close it.
    whenModal<TStartupOptionsFrm>([](TStartupOptionsFrm &d) {
        EXPECT_EQ(d.uDelay->value(), 5);
        d.uDelay->setFocus();
        d.uDelay->selectAll();
        // The spin box refuses the third digit of "150" because it would leave the range, so the
        // value stays 15.
        QTest::keyClicks(d.uDelay, QStringLiteral("150"));
        EXPECT_EQ(d.uDelay->value(), 15); // the digit beyond the range is refused
        d.uDelay->selectAll();
        // "99" then two Up presses reach 100 and stop there, not 101.
        QTest::keyClicks(d.uDelay, QStringLiteral("99"));
        QTest::keyClick(d.uDelay, Qt::Key_Up);
        QTest::keyClick(d.uDelay, Qt::Key_Up);
        EXPECT_EQ(d.uDelay->value(), 100); // the up-down keeps its range
        d.chMinimized->click();
        d.btOK->click();
    });
    orvanta::SettingsSubDialogs()->ShowStartupOptions(&owner);
    // Still 5 after the sub-dialog's OK: nothing is stored until the owner stores.
    EXPECT_EQ(Player.StartupDelay, 5);
    // Writes the values held for dialogs owned by &owner: the delay of 100 and the minimized flag.
    orvanta::SettingsSubDialogs()->StoreOwnedSubDialogs(&owner);
    EXPECT_EQ(Player.StartupDelay, 100);
    EXPECT_TRUE(Player.StartMinimized);
}

TEST_F(StartupDialogs, CommandsListStopCommandAsStopAndCancelKeepsTheList)
{
    Player.AutostartCommands = {QStringLiteral("scheduler on")};
    whenModal<TAutoexecFrm>([](TAutoexecFrm &d) {
        // Nested handler for the command dialog that the Add button opens. Choosing "stop" gives a
        // "stop" row in the list.
        whenModal<orvanta::scheduler::TInsCommandFrm>([](orvanta::scheduler::TInsCommandFrm &ins) {
            ins.ComboBox1->setCurrentText(QStringLiteral("stop"));
            ins.findChild<QPushButton *>(QStringLiteral("btOk"))->click();
        });
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        // An ASSERT here returns only from the lambda, so the remaining steps of this handler are
        // skipped on failure.
        ASSERT_EQ(d.Rows(), QStringList({"scheduler on", "stop"}));
        // "Edit action" with two rows selected does nothing.
        d.lActions2->selectAll();
        d.EditAction();
        EXPECT_EQ(d.Rows(), QStringList({"scheduler on", "stop"}));
        d.btOK->click();
    });
    // Without an owner, OK stores straight into Player and the call returns true.
    EXPECT_TRUE(orvanta::SettingsSubDialogs()->ShowAutoexecCommands(nullptr));
    EXPECT_EQ(Player.AutostartCommands, QStringList({"scheduler on", "stop"}));

    whenModal<TAutoexecFrm>([this](TAutoexecFrm &d) {
        d.lActions2->item(0)->setSelected(true);
        // Answers the delete confirmation with yes. Boxes records its text, which is checked after
        // the dialog closes.
        Boxes.Answer = orvanta::IDYES;
        QTest::mouseClick(d.btDelete, Qt::LeftButton);
        EXPECT_EQ(d.Rows(), QStringList({"stop"}));
        d.btCancel->click();
    });
    // Cancel returns false, and the list keeps both commands even though the dialog had deleted
    // one.
    EXPECT_FALSE(orvanta::SettingsSubDialogs()->ShowAutoexecCommands(nullptr));
    EXPECT_EQ(Boxes.Texts, QStringList({"Are you sure?"}));
    EXPECT_EQ(Player.AutostartCommands, QStringList({"scheduler on", "stop"}));
}

TEST_F(StartupDialogs, SidechainResetThenTheOwnersCancelKeepsTheValues)
{
    Sys.MicSidechainThreshold = -20.5;
    Sys.MicSidechainAttack = 500;
    Sys.MicSidechainRelease = 1500;
    Sys.MicSidechainFadeIn = 900;
    Sys.MicSidechainFadeOut = 1000;
    // Shared by both rounds: the dialog must show the stored threshold, Reset must load the
    // defaults, and then OK is clicked.
    const auto resetAndClose = [](TSidechainFrm &d) {
        EXPECT_FLOAT_EQ(d.cpThres->Value(), -20.5f);
        QTest::mouseClick(d.btReset, Qt::LeftButton);
        EXPECT_FLOAT_EQ(d.cpThres->Value(), -10.0f);
        EXPECT_FLOAT_EQ(d.cpFadeout->Value(), 75.0f);
        d.btOK->click();
    };
    {
        // This owner is destroyed at the end of the block without StoreOwnedSubDialogs, so the
        // values from the reset are dropped.
        QDialog settingsDialog;
        whenModal<TSidechainFrm>(resetAndClose);
        orvanta::SettingsSubDialogs()->ShowSidechain(&settingsDialog);
        // The settings dialog is cancelled: it goes without storing.
    }
    EXPECT_DOUBLE_EQ(Sys.MicSidechainThreshold, -20.5);
    EXPECT_EQ(Sys.MicSidechainAttack, 500);
    EXPECT_EQ(Sys.MicSidechainFadeOut, 1000);

    QDialog settingsDialog;
    whenModal<TSidechainFrm>(resetAndClose);
    orvanta::SettingsSubDialogs()->ShowSidechain(&settingsDialog);
    // This time the owner stores, so every field takes the defaults from TSidechainValues.
    orvanta::SettingsSubDialogs()->StoreOwnedSubDialogs(&settingsDialog);
    EXPECT_DOUBLE_EQ(Sys.MicSidechainThreshold, -10.0);
    EXPECT_EQ(std::make_tuple(Sys.MicSidechainAttack, Sys.MicSidechainRelease, Sys.MicSidechainFadeIn,
                              Sys.MicSidechainFadeOut),
              std::make_tuple(50, 300, 50, 75));
}

TEST_F(StartupDialogs, BedsAndFileTypeChoiceStoreOnOkOnly)
{
    Sys.MicBedFN = QStringLiteral("/beds/old.mp3");
    Sys.MicBedLevel = -6;
    Sys.MicBedWhenNoMusicOnly = false;
    whenModal<TMicBedFrm>([](TMicBedFrm &d) {
        EXPECT_EQ(d.edMicBed->text(), QStringLiteral("/beds/old.mp3"));
        d.edMicBed->setText(QStringLiteral("/beds/new.mp3"));
        d.nbBedLevel->setValue(4);
        d.btCancel->click();
    });
    // The first round cancels: false is returned and the stored file name is unchanged.
    EXPECT_FALSE(orvanta::SettingsSubDialogs()->ShowMicBed(nullptr));
    EXPECT_EQ(Sys.MicBedFN, QStringLiteral("/beds/old.mp3"));
    whenModal<TMicBedFrm>([](TMicBedFrm &d) {
        d.edMicBed->setText(QStringLiteral("/beds/new.mp3"));
        d.nbBedLevel->setValue(4);
        d.chNoMusicOnly->click();
        d.btOK->click();
    });
    // OK stores the file, a level of 4, and the flag flipped by the click.
    EXPECT_TRUE(orvanta::SettingsSubDialogs()->ShowMicBed(nullptr));
    EXPECT_EQ(Sys.MicBedFN, QStringLiteral("/beds/new.mp3"));
    EXPECT_EQ(Sys.MicBedLevel, 4);
    EXPECT_TRUE(Sys.MicBedWhenNoMusicOnly);

    TPlFileType &type = *Prof.FileTypes->Items(2);
    type.BedFilename = QStringLiteral("/beds/1.mp3\r\n/beds/2.mp3");
    type.BedLevel = 3;
    whenModal<TFileTypeBedFrm>([](TFileTypeBedFrm &d) {
        // The caption passed to ShowFileTypeBed labels the level control.
        EXPECT_EQ(d.tbFTBedLevel->Caption(), QStringLiteral("Level:"));
        ASSERT_EQ(d.lbBedFilename->count(), 2);
        d.lbBedFilename->item(0)->setSelected(true);
        // Removing the selected first file and adding two more gives 2, 3, 4. Store joins them
        // with CRLF in list order.
        QTest::mouseClick(d.btRemove, Qt::LeftButton);
        d.AddFiles({QStringLiteral("/beds/3.mp3"), QStringLiteral("/beds/4.mp3")});
        d.tbFTBedLevel->setValueF(-12);
        d.btOK->click();
    });
    EXPECT_TRUE(orvanta::SettingsSubDialogs()->ShowFileTypeBed(type, QStringLiteral("Level:"), nullptr));
    EXPECT_EQ(type.BedFilename, QStringLiteral("/beds/2.mp3\r\n/beds/3.mp3\r\n/beds/4.mp3"));
    EXPECT_EQ(type.BedLevel, -12);

    // The names to pre-check, including one of no existing type.
    QStringList skip{Prof.FileTypes->Items(3)->Name, QStringLiteral("Gone")};
    whenModal<TSelectFTFrm>([](TSelectFTFrm &d) {
        ASSERT_GE(d.clFileTypes->count(), 2);
        // Row 1 is item 3, because rows start at item 2, so it starts checked.
        EXPECT_EQ(d.clFileTypes->item(1)->checkState(), Qt::Checked);
        d.clFileTypes->item(0)->setCheckState(Qt::Checked);
        d.btCancel->click();
    });
    EXPECT_FALSE(orvanta::SettingsSubDialogs()->ShowSelectFileTypes(skip, nullptr));
    // Cancel leaves the list untouched, "Gone" included.
    EXPECT_EQ(skip.size(), 2);
    whenModal<TSelectFTFrm>([](TSelectFTFrm &d) {
        d.clFileTypes->item(0)->setCheckState(Qt::Checked);
        d.btOK->click();
    });
    // OK replaces the list with the checked names in row order. "Gone" had no row and is gone.
    EXPECT_TRUE(orvanta::SettingsSubDialogs()->ShowSelectFileTypes(skip, nullptr));
    EXPECT_EQ(skip, QStringList({Prof.FileTypes->Items(2)->Name, Prof.FileTypes->Items(3)->Name}));
}

// --- artwork and style ---

class ArtworkDialog : public SubDialogFixture
{
};

TEST_F(ArtworkDialog, APictureBecomesACentredSquareAndANonPictureKeepsTheOldOne)
{
    // Change writes the accepted picture to this fixed file in the data folder.
    const QString stored = DataFolder + QStringLiteral("nocover.png");
    TDefaultArtworkFrm d;
    d.show();
    EXPECT_TRUE(d.Image1->pixmap().isNull());
    d.Change(writePicture(DataFolder + QStringLiteral("wide.png"), 300, 200, Qt::red));
    // No message box means the picture was accepted.
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();
    const QImage img(stored, "PNG");
    ASSERT_EQ(img.size(), QSize(1024, 1024));
    // 300 x 200 scaled to 1024 x 683, centred: bands above and below, the picture across the middle.
    EXPECT_EQ(QColor(img.pixel(512, 512)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(0, 512)), QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(512, 100)), QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(512, 950)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(512, 200)), QColor(Qt::red));
    EXPECT_FALSE(d.Image1->pixmap().isNull());
    // A copy of the stored bytes, so the file can be checked as unchanged after the failed loads.
    const QByteArray before = [&] {
        QFile f(stored);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // A file with a picture extension but text content. Change has to reject it by its content.
    QFile text(DataFolder + QStringLiteral("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are notes, no picture at all");
    text.close();
    d.Change(text.fileName());
    ASSERT_EQ(Boxes.Texts.size(), 1);
    // The rejection is one box captioned "Error" whose text mentions "no picture". The stored file
    // keeps its bytes.
    EXPECT_EQ(Boxes.Captions.first(), QStringLiteral("Error"));
    EXPECT_TRUE(Boxes.Texts.first().contains(QLatin1String("no picture"))) << Boxes.Texts.first().toStdString();
    QFile after(stored);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // A missing file also produces a message, the second one, and the stored file stays.
    d.Change(DataFolder + QStringLiteral("missing.jpg"));
    EXPECT_EQ(Boxes.Texts.size(), 2);
    EXPECT_TRUE(QFile::exists(stored));

    // Clear asks first, with the caption "Delete". The answer no keeps the file. The answer yes
    // deletes it and empties the preview.
    Boxes.Answer = orvanta::IDNO;
    QTest::mouseClick(d.btClear, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_EQ(Boxes.Captions.last(), QStringLiteral("Delete"));
    Boxes.Answer = orvanta::IDYES;
    QTest::mouseClick(d.btClear, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_TRUE(d.Image1->pixmap().isNull());
}

class StyleRoutine : public SubDialogFixture
{
};

TEST_F(StyleRoutine, BuiltInStylesAreFusionWithTheirColoursAndOthersGiveTheSystemStyle)
{
    // The style in use before, for comparing after an unknown name is applied.
    const QString system = QApplication::style()->name();
    QString name = QStringLiteral("GRAPHITE");
    // ApplyUIStyle takes the name by reference and may rewrite it. A built-in name keeps its
    // spelling and switches to Fusion with that style's window colour.
    ASSERT_TRUE(orvanta::SettingsSubDialogs()->ApplyUIStyle(name));
    EXPECT_EQ(name, QStringLiteral("GRAPHITE"));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x2d2f33));

    // An empty or unknown name is rewritten to "Windows". The style goes back to the one captured
    // at the start and the built-in palette is no longer used.
    for (const char *other : {"", "Carbon Night"}) {
        name = QString::fromLatin1(other);
        EXPECT_TRUE(orvanta::SettingsSubDialogs()->ApplyUIStyle(name)) << other;
        EXPECT_EQ(name, QStringLiteral("Windows"));
        EXPECT_EQ(QApplication::style()->name(), system);
        EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(0x2d2f33));
    }
}

// --- the database dialogs ---

class DatabaseDialogs : public SubDialogFixture
{
};

TEST_F(DatabaseDialogs, MySqlTestUsesTheTypedValuesOffTheWindowThreadAndCancelKeepsTheStoredOnes)
{
    QString err;
    TMariaDbServer *server = TMariaDbServer::Shared(err);
    // err holds why the shared server could not start and goes into the message given to
    // ORVANTA_REQUIRE_SERVICE.
    ORVANTA_REQUIRE_SERVICE(server, "MariaDB could not start: " + err.toStdString());
    // Stored values the dialog opens with. Cancel must leave all four as they are.
    Sys.MySqlHost = QStringLiteral("db.example:3306");
    Sys.MySqlUser = QStringLiteral("stored");
    Sys.MySqlPass = QStringLiteral("stored-secret");
    Sys.MySqlDatabase = QStringLiteral("stored_db");

    whenModal<TMySqlFrm>([&](TMySqlFrm &d) {
        EXPECT_EQ(d.edPass->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.edPass->text(), QStringLiteral("stored-secret"));
        // The typed values point at the test server. The trial has to use these values and not the
        // stored ones.
        d.edHost->setText(server->Host());
        d.edUser->setText(TMariaDbServer::User());
        d.edPass->setText(TMariaDbServer::Password());
        d.edDatabase->setText(QStringLiteral("orvanta_dialog"));
        QTest::mouseClick(d.btTest, Qt::LeftButton);
        // The window keeps answering while the trial runs.
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return !Boxes.Texts.isEmpty(); }, 15000));
        EXPECT_EQ(Boxes.Texts.value(0), QStringLiteral("Connection successful."));
        EXPECT_EQ(Boxes.Captions.value(0), QStringLiteral("MySQL"));
        // Masking with MB_ICONMASK compares only the icon bits of the box flags.
        EXPECT_EQ(Boxes.Flags.value(0) & orvanta::MB_ICONMASK, orvanta::MB_ICONINFORMATION);

        d.edPass->setText(QStringLiteral("wrong-secret"));
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(d.btTest, Qt::LeftButton);
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return Boxes.Texts.size() == 2; }, 15000));
        // A wrong password has to fail within 6000 ms, with an "Error: " message carrying the
        // server's access-denied text.
        EXPECT_LT(t.elapsed(), 6000);
        EXPECT_TRUE(Boxes.Texts.value(1).startsWith(QLatin1String("Error: "))) << Boxes.Texts.value(1).toStdString();
        EXPECT_TRUE(Boxes.Texts.value(1).contains(QLatin1String("Access denied"))) << Boxes.Texts.value(1).toStdString();
        EXPECT_EQ(Boxes.Flags.value(1) & orvanta::MB_ICONMASK, orvanta::MB_ICONERROR);

        // A host where nothing listens: the error within the connection's time-out, the window answering.
        QTcpServer closed;
        // Listening and then closing yields a local port on which nothing listens.
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        d.edHost->setText(QStringLiteral("127.0.0.1:%1").arg(port));
        t.restart();
        QTest::mouseClick(d.btTest, Qt::LeftButton);
        // The Test button is disabled while the trial runs and is enabled again once the result is
        // shown.
        EXPECT_FALSE(d.btTest->isEnabled());
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return Boxes.Texts.size() == 3; }, 15000));
        EXPECT_LT(t.elapsed(), 8000);
        EXPECT_TRUE(Boxes.Texts.value(2).startsWith(QLatin1String("Error: "))) << Boxes.Texts.value(2).toStdString();
        EXPECT_TRUE(d.btTest->isEnabled());

        // A database name the connection would refuse is told at once, without a trial.
        d.edDatabase->setText(QStringLiteral("x; DROP DATABASE y"));
        QTest::mouseClick(d.btTest, Qt::LeftButton);
        // Only 2000 ms of waiting are allowed, because the name is refused before any connection
        // is tried.
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return Boxes.Texts.size() == 4; }, 2000));
        EXPECT_TRUE(Boxes.Texts.value(3).startsWith(QLatin1String("Error: Invalid database name")));
        d.btCancel->click();
    });
    // Cancel returns false after all three trials, and every stored value is still the one set
    // above.
    EXPECT_FALSE(orvanta::SettingsSubDialogs()->ShowMySql(nullptr));
    EXPECT_EQ(Sys.MySqlHost, QStringLiteral("db.example:3306"));
    EXPECT_EQ(Sys.MySqlUser, QStringLiteral("stored"));
    EXPECT_EQ(Sys.MySqlPass, QStringLiteral("stored-secret"));
    EXPECT_EQ(Sys.MySqlDatabase, QStringLiteral("stored_db"));
}

TEST_F(DatabaseDialogs, OkStoresThePasswordInTheOwnerOnlySettingsFile)
{
    whenModal<TMySqlFrm>([this](TMySqlFrm &d) {
        d.edHost->setText(QStringLiteral("127.0.0.1:3307"));
        d.edPass->setText(QStringLiteral("s3cret"));
        d.edDatabase->setText(QStringLiteral("bad name"));
        // OK with a name that CheckDatabaseName refuses shows one box and leaves the dialog open,
        // so the name can be corrected.
        d.btOK->click(); // refused: the dialog stays
        EXPECT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(d.isVisible());
        d.edDatabase->setText(QStringLiteral("orvanta"));
        d.btOK->click();
    });
    EXPECT_TRUE(orvanta::SettingsSubDialogs()->ShowMySql(nullptr));
    EXPECT_EQ(Sys.MySqlPass, QStringLiteral("s3cret"));
    EXPECT_EQ(Sys.MySqlDatabase, QStringLiteral("orvanta"));
    const QString file = DataFolder + QStringLiteral("system.ini");
    // After saving, the settings file may carry no permission bits beyond the owner's and user's
    // read and write.
    ASSERT_TRUE(Sys.Save(file));
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser),
              QFileDevice::Permissions());

    whenModal<TSQLiteFrm>([](TSQLiteFrm &d) {
        // The dialog opens on the shared location, and the dedicated path lies in the data folder.
        EXPECT_TRUE(d.rbShared->isChecked());
        EXPECT_TRUE(d.edSharedPath->text().endsWith(QLatin1String("/tracks.db")));
        EXPECT_EQ(d.edDedicatedPath->text(), DataFolder + QStringLiteral("tracks.db"));
        d.rbDedicated->setChecked(true);
        d.btCancel->click();
    });
    // Cancel returns false and keeps the shared choice. OK below stores the dedicated one.
    EXPECT_FALSE(orvanta::SettingsSubDialogs()->ShowSQLite(nullptr));
    EXPECT_FALSE(Sys.SQLitePathDedicated);
    whenModal<TSQLiteFrm>([](TSQLiteFrm &d) {
        d.rbDedicated->setChecked(true);
        d.btOK->click();
    });
    EXPECT_TRUE(orvanta::SettingsSubDialogs()->ShowSQLite(nullptr));
    EXPECT_TRUE(Sys.SQLitePathDedicated);
}

// --- grabs ---

class DialogGrabs : public SubDialogFixture
{
};

TEST_F(DialogGrabs, EachDialog)
{
    Player.AutostartCommands = {QStringLiteral("scheduler on"), QStringLiteral("stop")};
    Sys.MySqlHost = QStringLiteral("127.0.0.1");
    Sys.MySqlPass = QStringLiteral("secret");
    Prof.FileTypes->Items(2)->BedFilename = QStringLiteral("/beds/one.mp3");
    writePicture(DataFolder + QStringLiteral("wide.png"), 300, 200, QColor(0x3d7fd6));
    QStringList skip{Prof.FileTypes->Items(3)->Name};

    // Each dialog is built directly instead of through the seam. UpdateControls, Load and Change
    // fill them first. grabEach then shows each one, saves its two grabs under the given name and
    // hides it again.
    TStartupOptionsFrm startup;
    startup.UpdateControls();
    TSidechainFrm sidechain;
    sidechain.UpdateControls();
    TAutoexecFrm autoexec;
    TMicBedFrm micBed;
    TFileTypeBedFrm ftBed;
    ftBed.Load(*Prof.FileTypes->Items(2));
    TSelectFTFrm select(&skip);
    TMySqlFrm mysql;
    TSQLiteFrm sqlite;
    TDefaultArtworkFrm artwork;
    artwork.Change(DataFolder + QStringLiteral("wide.png"));
    const QList<QPair<QWidget *, const char *>> dialogs{
        {&startup, "settings_startup_options"}, {&sidechain, "settings_sidechain"},
        {&autoexec, "settings_startup_commands"}, {&micBed, "settings_mic_bed"},
        {&ftBed, "settings_filetype_bed"},       {&select, "settings_filetype_select"},
        {&mysql, "settings_mysql"},             {&sqlite, "settings_sqlite"},
        {&artwork, "settings_default_artwork"}};
    ASSERT_NO_FATAL_FAILURE(grabEach(dialogs));
}
