// Settings backup and restore on real data folders and archives (libzip and the 7-Zip program).

#include "player_env.h"
#include "test_files.h"
#include "test_env.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/backup/backup_filter.h"
#include "player/backup/backup_progress.h"
#include "player/backup/settings_backup.h"
#include "player/commands/command_exec.h"
#include "recording_boxes.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <zip.h>

#include <map>

#include <csignal>
#include <cstdlib>

namespace {

using playertest::Env;

// Every file below AFolder (links as their target's text) with its content, by relative path.
std::map<QString, QByteArray> tree(const QString &AFolder)
{
    // Keys are the paths with the folder prefix cut off, so AFolder must end in "/" to give names
    // such as "player.ini". QDir::System lists broken symlinks too. Any link is stored as "->
    // target" rather than followed, and a file that cannot be opened is stored as "<unreadable>",
    // so a comparison still sees it.
    std::map<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path.mid(AFolder.size())] =
            it.fileInfo().isSymLink() ? ("-> " + it.fileInfo().symLinkTarget().toUtf8())
                                      : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// The archive's entries: name -> content; AMethods gets each entry's compression method.
std::map<QString, QByteArray> readZip(const QString &AFileName, std::map<QString, int> *AMethods = nullptr)
{
    // An archive that cannot be opened, such as a damaged one, reads as an empty map. Each entry
    // is read whole into a buffer sized from its zip_stat_index record.
    std::map<QString, QByteArray> entries;
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &code);
    if (!z)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries[QString::fromUtf8(st.name)] = data;
        if (AMethods)
            (*AMethods)[QString::fromUtf8(st.name)] = st.comp_method;
    }
    zip_close(z);
    return entries;
}

// A ZIP with the given entries in this order, written by libzip as a foreign tool would.
void writeZip(const QString &AFileName, const std::vector<std::pair<const char *, QByteArray>> &AEntries)
{
    // Each entry's bytes go into a malloc'd buffer that libzip owns and frees (the last argument
    // 1); the data is read at zip_close. ZIP_FL_ENC_RAW stores names byte for byte, so crafted
    // names such as "..\\evil3.ini" reach the archive unchanged.
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, data] : AEntries) {
        auto *copy = static_cast<char *>(malloc(std::size_t(data.size()) + 1));
        memcpy(copy, data.constData(), std::size_t(data.size()));
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_RAW), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Each test starts from a data folder holding the Kept files, containing "content of <name>", and
// the Left files, containing "left out: <name>". An archive or a restored tree therefore shows by
// content which list a file came from. Out is a separate scratch folder for archives.
class SettingsBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Data = FEnv.Dir;
        Out = orvanta::test::makeScratchDir(QStringLiteral("backup_out")) + QLatin1Char('/');
        QDir(Data).removeRecursively();
        QDir().mkpath(Data);
        for (const QString &name : Kept)
            writeFile(Data + name, "content of " + name.toUtf8());
        for (const QString &name : Left)
            writeFile(Data + name, "left out: " + name.toUtf8());
    }
    // Tests point the global DataFolder elsewhere, at an empty or fresh folder; this puts it back
    // to the Env folder before the Env member is destroyed.
    void TearDown() override { DataFolder = FEnv.Dir; }

    // The restart callback only counts calls, so a test sees whether a restore asked for a restart
    // without one happening.
    orvanta::TRestoreOptions restart()
    {
        return {[this] { ++Restarts; }};
    }

    // Names the backup must hold: a hidden file, spaces, a non-ASCII name and nested folders.
    // Profile/Default.prf.bak and Profile/Temp/inside.txt are kept while player.ini.bak and Temp/
    // are left out, so those rules must not reach into Profile.
    const QStringList Kept{QStringLiteral("player.ini"),
                           QStringLiteral("system.ini"),
                           QStringLiteral(".hidden"),
                           QStringLiteral("Name with space.m3u8"),
                           QStringLiteral("Sendeplan \u00e4.sdl"),
                           QStringLiteral("Profile/Default.prf"),
                           QStringLiteral("Profile/Default.prf.bak"),
                           QStringLiteral("Presets/Equalizer/Rock.eqp"),
                           QStringLiteral("Logos/station.png"),
                           QStringLiteral("Templates/now.html"),
                           QStringLiteral("Profile/Temp/inside.txt")};
    // Names the backup must skip: ~tmp files, bug reports at any depth, Temp in either letter
    // case, logs, EdgeData, and the track database with its -shm and -wal files even inside
    // Presets.
    const QStringList Left{QStringLiteral("player.ini.bak"),   QStringLiteral("~tmp"),
                           QStringLiteral("~tmp_ad"),          QStringLiteral("bugreport_20240101.txt"),
                           QStringLiteral("Profile/bugreport_x.txt"), QStringLiteral("Temp/weather.ini"),
                           QStringLiteral("temp/lower.txt"),   QStringLiteral("Log/teaser.log"),
                           QStringLiteral("EdgeData/cache"),   QStringLiteral("tracks.db"),
                           QStringLiteral("tracks.db-shm"),    QStringLiteral("Presets/tracks.db-wal")};

    Env FEnv{QStringLiteral("backup_data")};
    // Records every message box as a "%1|%3|%2" string, as in "Settings backup/restore|40|Backup
    // successfully created!", and answers each one with IDOK.
    orvanta::test::RecordingBoxes FBoxes{orvanta::IDOK, QStringLiteral("%1|%3|%2")};
    QString Data;
    QString Out;
    int Restarts = 0;
};

TEST_F(SettingsBackup, TheArchiveHoldsExactlyTheSettingsFiles)
{
    const QString archive = Out + QStringLiteral("settings.zip");
    // true selects the silent form, which on success must leave both the event log and the box
    // list empty, as checked at the end.
    const orvanta::TBackupResult r = orvanta::SettingsBackupCreate(archive, true);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    std::map<QString, int> methods;
    const auto entries = readZip(archive, &methods);
    std::map<QString, QByteArray> expected;
    for (const QString &name : Kept)
        expected[name] = "content of " + name.toUtf8();
    EXPECT_EQ(entries, expected);
    for (const auto &[name, method] : methods)
        EXPECT_EQ(method, ZIP_CM_DEFLATE) << name.toStdString();
    EXPECT_TRUE(FEnv.Log.isEmpty()) << FEnv.Log.join(u'\n').toStdString();
    EXPECT_TRUE(FBoxes.Shown.isEmpty()) << "a silent backup shows no window";
}

// The archive holds the passwords of the settings: only its owner may read it, a new one or a replaced one.
TEST_F(SettingsBackup, TheArchiveIsItsOwnersAlone)
{
    const QString archive = Out + QStringLiteral("private.zip");
    // Two rounds: the chmod to 0644 after the first round makes the second replace a readable
    // archive, which must still come out 0600.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(orvanta::SettingsBackupCreate(archive, true).Ok);
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ::chmod(QFile::encodeName(archive).constData(), 0644); // the next archive replaces a readable one
    }
}

TEST_F(SettingsBackup, AnArchiveInTheDataFolderIsReplacedWholeAndNotNested)
{
    // The target sits inside the folder being backed up, so the second backup could pick up the
    // first archive or a temporary file beside it. The entry check and the one-file folder listing
    // rule out both.
    const QString archive = Data + QStringLiteral("Backups/settings.zip");
    QDir().mkpath(Data + QStringLiteral("Backups"));
    ASSERT_TRUE(orvanta::SettingsBackupCreate(archive, true).Ok);
    writeFile(Data + QStringLiteral("player.ini"), "changed");
    ASSERT_TRUE(orvanta::SettingsBackupCreate(archive, true).Ok);
    const auto entries = readZip(archive);
    EXPECT_EQ(entries.count(QStringLiteral("Backups/settings.zip")), 0u);
    EXPECT_EQ(entries.at(QStringLiteral("player.ini")), QByteArray("changed"));
    EXPECT_EQ(QDir(Data + QStringLiteral("Backups")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.zip")});
}

TEST_F(SettingsBackup, InteractiveBackupEndsWithItsMessage)
{
    ASSERT_TRUE(orvanta::SettingsBackupCreate(Out + QStringLiteral("i.zip"), false).Ok);
    // The interactive form (false) ends with exactly one box, the success message.
    EXPECT_EQ(FBoxes.Shown, QStringList{QStringLiteral("Settings backup/restore|40|Backup successfully created!")});
}

TEST_F(SettingsBackup, FailuresAreOneLineAndKeepAnOlderArchive)
{
    // The target folder does not exist.
    orvanta::TBackupResult r = orvanta::SettingsBackupCreate(Out + QStringLiteral("none/settings.zip"), true);
    EXPECT_FALSE(r.Ok);
    // Event-log lines are "type:text"; a failure writes exactly one line of type 3.
    ASSERT_EQ(FEnv.Log.size(), 1);
    EXPECT_TRUE(FEnv.Log.first().startsWith(QStringLiteral("3:Backup error: Unable to save backup. Error: ")))
        << FEnv.Log.first().toStdString();
    EXPECT_TRUE(FEnv.Log.first().endsWith(QStringLiteral("(archive)")));

    // A file that cannot be read is left out and named in one warning line; the archive is written.
    FEnv.Log.clear();
    // QFile::link makes Profile/dangling.ini point at a file that does not exist, so the link is
    // listed but cannot be read.
    ASSERT_TRUE(QFile::link(Data + QStringLiteral("gone.ini"), Data + QStringLiteral("Profile/dangling.ini")));
    r = orvanta::SettingsBackupCreate(Out + QStringLiteral("partial.zip"), true);
    EXPECT_TRUE(r.Ok);
    // The other files still make a full archive, so its entry count equals Kept.
    EXPECT_EQ(readZip(Out + QStringLiteral("partial.zip")).size(), std::size_t(Kept.size()));
    ASSERT_EQ(FEnv.Log.size(), 1);
    EXPECT_TRUE(FEnv.Log.first().startsWith(QStringLiteral(
        "3:Backup error: Some files can not be included in a backup.   Cannot add \"Profile/dangling.ini\": ")))
        << FEnv.Log.first().toStdString();
    EXPECT_FALSE(FEnv.Log.first().contains(u'\n'));

    // Nothing to back up: the older archive stays.
    FEnv.Log.clear();
    // Keeps the bytes of the archive from the partial step, to show that the failed backup below
    // leaves it untouched.
    const QByteArray before = QFile(Out + QStringLiteral("partial.zip")).exists() ? tree(Out).at(QStringLiteral("partial.zip")) : QByteArray();
    // An empty data folder leaves nothing to back up; TearDown restores DataFolder afterwards.
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("backup_empty")) + QLatin1Char('/');
    r = orvanta::SettingsBackupCreate(Out + QStringLiteral("partial.zip"), true);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(tree(Out).at(QStringLiteral("partial.zip")), before);
    EXPECT_EQ(FEnv.Log.size(), 1);
}

TEST_F(SettingsBackup, RestoringIntoAnEmptyDataFolderReproducesTheSettings)
{
    const QString archive = Out + QStringLiteral("settings.zip");
    ASSERT_TRUE(orvanta::SettingsBackupCreate(archive, true).Ok);
    const QString fresh = orvanta::test::makeScratchDir(QStringLiteral("restore_fresh")) + QLatin1Char('/');
    // Restoring targets whatever DataFolder names at the call. The tree of fresh must therefore
    // equal Kept exactly, since none of the Left files went into the archive.
    DataFolder = fresh;
    orvanta::SettingsBackupRestore(archive, restart());
    std::map<QString, QByteArray> expected;
    for (const QString &name : Kept)
        expected[name] = "content of " + name.toUtf8();
    EXPECT_EQ(tree(fresh), expected);
    EXPECT_TRUE(QDir(fresh + QStringLiteral("Temp")).entryList({QStringLiteral("restore-*")}, QDir::Dirs).isEmpty());
    EXPECT_EQ(Restarts, 1);
    EXPECT_EQ(FBoxes.Shown, QStringList{QStringLiteral(
                                "Settings backup/restore|40|Settings backup restored successfully! Click OK to restart Orvanta.")});
    // New files are readable by their owner only (settings may hold passwords).
    EXPECT_EQ(QFile(fresh + QStringLiteral("player.ini")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
}

TEST_F(SettingsBackup, ACraftedArchiveIsRefusedAndChangesNothing)
{
    // outside is the canonical parent of the data folder; after all rounds it is walked for any
    // file named evil, which catches writes that escaped by "..".
    const QString outside = QFileInfo(Data + QStringLiteral("..")).canonicalFilePath() + QStringLiteral("/");
    const auto before = tree(Data);
    // Each name escapes a different way: a parent step, an absolute path, a nested climb, a
    // Windows backslash and a drive letter.
    const char *bad[] = {"../evil.ini", "/tmp/orvanta-evil.ini", "Profile/../../evil2.ini", "..\\evil3.ini", "C:\\evil4.ini"};
    for (const char *name : bad) {
        const QString archive = Out + QStringLiteral("crafted.zip");
        // The bad entry sits between two harmless ones, so a restore that wrote entries one by one
        // would change player.ini or add new.ini. The unchanged tree shows the whole archive was
        // refused.
        writeZip(archive, {{"player.ini", "replaced"}, {name, "evil"}, {"new.ini", "new"}});
        FBoxes.Shown.clear();
        orvanta::RestoreSettingsFromZip(archive, restart());
        EXPECT_TRUE(tree(Data) == before) << name;
        ASSERT_EQ(FBoxes.Shown.size(), 1);
        EXPECT_TRUE(FBoxes.Shown.first().startsWith(QStringLiteral("Backup|10|Some files can not be restored: ") +
                                                    QString::fromUtf8(name) + QStringLiteral(": refused")))
            << FBoxes.Shown.first().toStdString();
        EXPECT_TRUE(FBoxes.Shown.first().endsWith(QStringLiteral("The settings were left as they were.")));
    }
    for (const auto &[path, data] : tree(outside))
        EXPECT_FALSE(path.contains(QLatin1String("evil"))) << path.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/orvanta-evil.ini")));
    EXPECT_EQ(Restarts, 0);
}

TEST_F(SettingsBackup, ADamagedArchiveOrAFailedMoveChangesNothing)
{
    // One snapshot serves both restores, so each must leave the folder exactly as it was.
    const auto before = tree(Data);
    // 4000 bytes of 'x' are not a ZIP, so the first box must report "Not a zip archive".
    writeFile(Out + QStringLiteral("damaged.zip"), QByteArray(4000, 'x'));
    orvanta::RestoreSettingsFromZip(Out + QStringLiteral("damaged.zip"), restart());
    // An entry that would replace a folder fails after player.ini was moved: player.ini is put back.
    writeZip(Out + QStringLiteral("clash.zip"), {{"player.ini", "replaced"}, {"Profile", "a file"}});
    orvanta::RestoreSettingsFromZip(Out + QStringLiteral("clash.zip"), restart());
    EXPECT_TRUE(tree(Data) == before);
    ASSERT_EQ(FBoxes.Shown.size(), 2);
    EXPECT_TRUE(FBoxes.Shown.at(0).startsWith(QStringLiteral("Backup|10|Some files can not be restored: Not a zip archive")))
        << FBoxes.Shown.at(0).toStdString();
    EXPECT_TRUE(FBoxes.Shown.at(1).contains(QStringLiteral("Profile: a folder of that name exists"))) << FBoxes.Shown.at(1).toStdString();
    EXPECT_EQ(Restarts, 0);
    // Neither failure may leave a restore-* working folder under Temp.
    EXPECT_TRUE(QDir(Data + QStringLiteral("Temp")).entryList({QStringLiteral("restore-*")}, QDir::Dirs).isEmpty());
}

TEST_F(SettingsBackup, A7zArchiveInCapitalsGoesThroughTheExtractor)
{
    const QString src = orvanta::test::makeScratchDir(QStringLiteral("restore_7z_src")) + QLatin1Char('/');
    writeFile(src + QStringLiteral("player.ini"), "from 7z");
    writeFile(src + QStringLiteral("Profile/Show.prf"), "profile");
    writeFile(src + QStringLiteral("~tmp"), "lock");
    // The upper-case .7Z extension must still send the file to the 7z extractor.
    const QString archive = Out + QStringLiteral("OLD.7Z");
    QProcess p;
    p.setWorkingDirectory(src);
    // 7z a -t7z archives the contents of src, including a ~tmp file, with names relative to the
    // working folder.
    p.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-t7z"), archive, QStringLiteral(".")});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    const QString lockBefore = QString::fromUtf8(tree(Data).at(QStringLiteral("~tmp")));
    orvanta::SettingsBackupRestore(archive, restart());
    EXPECT_EQ(tree(Data).at(QStringLiteral("player.ini")), QByteArray("from 7z"));
    EXPECT_EQ(tree(Data).at(QStringLiteral("Profile/Show.prf")), QByteArray("profile"));
    // ~tmp is among the Left names, so the copy inside the archive must not overwrite the data
    // folder's own.
    EXPECT_EQ(QString::fromUtf8(tree(Data).at(QStringLiteral("~tmp"))), lockBefore);
    EXPECT_EQ(Restarts, 1);

    // Absolute entry names are refused before anything is extracted.
    const auto before = tree(Data);
    const QString bad = Out + QStringLiteral("bad.7z");
    // -spf stores the full absolute path of player.ini as the entry name.
    p.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-spf"), bad, src + QStringLiteral("player.ini")});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    FBoxes.Shown.clear();
    orvanta::SettingsBackupRestore(bad, restart());
    EXPECT_TRUE(tree(Data) == before);
    ASSERT_EQ(FBoxes.Shown.size(), 1);
    EXPECT_TRUE(FBoxes.Shown.first().contains(QStringLiteral(": refused"))) << FBoxes.Shown.first().toStdString();
    // Still 1: the refused archive asked for no second restart.
    EXPECT_EQ(Restarts, 1);
}

TEST_F(SettingsBackup, TheCreatebackupCommandWritesTheArchive)
{
    FEnv.System->AdditionalInfoStorage = aiNotSet; // no track database copy
    TCommandExecutor exec;
    // The command is given a path ending in .txt, and the test expects the archive at cmd.zip.
    const TScheduleCmdRes r = exec.ExecCmd(QStringLiteral("createbackup ") + Out + QStringLiteral("cmd.txt"), -1, coOperator);
    EXPECT_TRUE(r.ErrMsg.isEmpty()) << r.ErrMsg.toStdString();
    EXPECT_EQ(readZip(Out + QStringLiteral("cmd.zip")).size(), std::size_t(Kept.size()));
}

// Compressing a large data folder leaves the main thread free: its timers run while "createbackup" waits for
// the archive, the progress window follows on the main thread, a second backup meanwhile is refused, and
// the command answers only once the archive is whole.
TEST_F(SettingsBackup, CreatebackupKeepsTheMainThreadServing)
{
    // 24 MiB of pseudo-random bytes from shift-and-xor steps will not compress, so writing the
    // archive takes long enough for the timer to tick.
    FEnv.System->AdditionalInfoStorage = aiNotSet;
    QByteArray noise(24 * 1024 * 1024, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    writeFile(Data + QStringLiteral("Logos/big.png"), noise);

    struct Progress : orvanta::IBackupProgress
    {
        explicit Progress(QStringList *ALog) : Log(ALog) {}
        // Each message is logged as "message:parameter:main-thread", with the last field 1 when
        // called on the main thread, as the checks below expect.
        void Message(orvanta::TBackupProgressMsg AMsg, int AParam) override
        {
            *Log << QStringLiteral("%1:%2:%3").arg(int(AMsg)).arg(AParam).arg(QThread::currentThread() == qApp->thread());
        }
        QStringList *Log;
    };
    QStringList shown;
    orvanta::SetBackupProgressMaker([&shown](bool) { return std::make_unique<Progress>(&shown); });

    TCommandExecutor exec;
    int ticks = 0;
    QString second;
    QTimer timer;
    // The 10 ms timer only fires if the main thread's event loop runs while the first command
    // waits. Its second tick starts another backup, which must be refused while the first is still
    // writing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 2)
            second = exec.ExecCmd(QStringLiteral("createbackup ") + Out + QStringLiteral("two.zip"), -1, coOperator).ErrMsg;
    });
    timer.start(10);
    QElapsedTimer took;
    took.start();
    const TScheduleCmdRes r = exec.ExecCmd(QStringLiteral("createbackup ") + Out + QStringLiteral("big.zip"), -1, coOperator);
    const qint64 ms = took.elapsed();
    timer.stop();
    EXPECT_TRUE(r.ErrMsg.isEmpty()) << r.ErrMsg.toStdString();
    EXPECT_EQ(readZip(Out + QStringLiteral("big.zip")).at(QStringLiteral("Logos/big.png")), noise);
    // Requires at least three ticks, and at least one per 100 ms of the command's time; with a 10
    // ms timer that leaves tenfold slack. For example, 2,000 ms needs 20 ticks.
    EXPECT_GE(ticks, 3) << "the main thread was held for " << ms << " ms";
    EXPECT_GE(ticks, int(ms / 100)) << ms << " ms";
    EXPECT_TRUE(second.contains(QStringLiteral("another backup is being written"))) << second.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Out + QStringLiteral("two.zip")));

    // The interactive form shows its progress from the main thread, ending complete.
    ASSERT_TRUE(orvanta::SettingsBackupCreate(Out + QStringLiteral("shown.zip"), false).Ok);
    // Clears the maker so that later backups stop writing into shown, a local that goes away at
    // the end of this test.
    orvanta::SetBackupProgressMaker(nullptr);
    ASSERT_GE(shown.size(), 3) << shown.join(u' ').toStdString();
    for (const QString &m : shown)
        EXPECT_TRUE(m.endsWith(QLatin1String(":1"))) << m.toStdString();
    // At least one type 2 message carries a non-zero parameter, and the last two messages are type
    // 1 then type 0, both with parameter 0.
    EXPECT_TRUE(shown.filter(QRegularExpression(QStringLiteral("^2:[1-9]"))).size() >= 1) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown.at(shown.size() - 2), QStringLiteral("1:0:1"));
    EXPECT_EQ(shown.last(), QStringLiteral("0:0:1"));
}

TEST(SettingsBackupNames, EntryPathsStayInsideTheDataFolder)
{
    // An empty result marks a refused name. That covers anything climbing out with "..", absolute
    // paths, drive letters, the empty name, and even "a/..", which names the folder itself.
    // Accepted names have backslashes turned into slashes, "." parts and doubled slashes dropped,
    // and a trailing slash kept.
    const std::pair<const char *, const char *> cases[] = {
        {"player.ini", "player.ini"}, {"Profile\\Default.prf", "Profile/Default.prf"}, {"./a/./b", "a/b"},
        {"Presets/", "Presets/"},     {"a//b", "a/b"},                                 {"..", ""},
        {"../x", ""},                 {"a/../../x", ""},                               {"/etc/passwd", ""},
        {"C:\\x", ""},                {"", ""},                                        {"a/..", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(orvanta::SafeEntryPath(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace

// A backup killed while it writes leaves the older archive whole; what it left beside it goes at the next
// start (and with the next backup to the same name).
TEST_F(SettingsBackup, KilledWriterLeavesTheOlderArchiveAndItsLeftoverIsRemoved)
{
    // When the child variable is set, this run is the child that the parent below starts. The
    // variable's first line is the data folder and its second the archive. The child runs one
    // silent backup, then quick_exit leaves without destructors or test teardown; the parent kills
    // it while it is writing.
    const QByteArray child = qgetenv("ORVANTA_BACKUP_CHILD");
    if (!child.isEmpty()) {
        const QList<QByteArray> parts = child.split('\n');
        DataFolder = QString::fromLocal8Bit(parts.value(0));
        orvanta::SettingsBackupCreate(QString::fromLocal8Bit(parts.value(1)), true);
        std::quick_exit(0);
    }
    const QString archive = Out + QStringLiteral("weekly.zip");
    ASSERT_TRUE(orvanta::SettingsBackupCreate(archive, true).Ok);
    const auto before = readZip(archive);
    ASSERT_FALSE(before.empty());
    // Incompressible, so that writing the archive takes a while.
    QByteArray noise(64 << 20, Qt::Uninitialized);
    // 64 MiB of seeded random words, filled as quint32, so noise.size()/4 of them.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeFile(Data + QStringLiteral("Presets/noise.bin"), noise);

    // The writer's temporary file is taken to be a non-empty file in Out whose name starts with
    // "weekly.zip.". Requiring content means the writer has begun writing.
    const auto leftovers = [&] {
        QStringList found;
        for (const QFileInfo &fi : QDir(Out).entryInfoList(QDir::Files | QDir::Hidden))
            if (fi.fileName().startsWith(QLatin1String("weekly.zip.")) && fi.size() > 0)
                found << fi.absoluteFilePath();
        return found;
    };
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The data folder and the archive are passed joined by a newline, and the gtest filter makes
    // the child run only this test.
    env.insert(QStringLiteral("ORVANTA_BACKUP_CHILD"), Data + QLatin1Char('\n') + archive);
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SettingsBackup.KilledWriterLeavesTheOlderArchiveAndItsLeftoverIsRemoved")});
    ASSERT_TRUE(writer.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // Polls every millisecond until a temporary file shows up, the child ends, or 60 s pass. The
    // kill follows at once, so it lands while the archive is being written.
    while (leftovers().isEmpty() && writer.state() != QProcess::NotRunning && clock.elapsed() < 60000)
        QThread::msleep(1);
    const QStringList temp = leftovers();
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished(10000);
    ASSERT_EQ(temp.size(), 1) << "the writer ended before it could be killed";
    ASSERT_TRUE(QFile::exists(temp[0]));
    EXPECT_EQ(readZip(archive), before);

    // The start-up clean-up takes only what has the shape of a temporary archive.
    writeFile(Out + QStringLiteral("weekly.zip.read-me"), "kept");
    writeFile(Out + QStringLiteral("notes.txt.a1b2c3"), "kept");
    orvanta::RemoveBackupLeftovers(Out);
    EXPECT_FALSE(QFile::exists(temp[0]));
    EXPECT_TRUE(QFile::exists(Out + QStringLiteral("weekly.zip.read-me")));
    EXPECT_TRUE(QFile::exists(Out + QStringLiteral("notes.txt.a1b2c3")));
    EXPECT_EQ(readZip(archive), before);

    // The next backup to that name removes one too.
    writeFile(Out + QStringLiteral("weekly.zip.Zq09xY"), "left by a killed writer");
    // Without the noise file the data folder matches the first backup again, so the new archive
    // must equal before.
    QFile::remove(Data + QStringLiteral("Presets/noise.bin"));
    ASSERT_TRUE(orvanta::SettingsBackupCreate(archive, true).Ok);
    EXPECT_FALSE(QFile::exists(Out + QStringLiteral("weekly.zip.Zq09xY")));
    EXPECT_EQ(readZip(archive), before);
}
