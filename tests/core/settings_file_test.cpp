/*
 * Checks the file layer of the component streams: SaveSettingsFile writes a file and an identical
 * ".bak", and LoadSettingsFile reads it back. When the file is empty or damaged, the load falls
 * back on the ".bak", keeps the damaged bytes as ".damaged" and reports the outcome in a
 * TStreamResult (Status, ok(), Error). Every test works in its own scratch folder, seeds files
 * with writeRaw and inspects them with readOrMissing and modeOf. Other tests cover the removal of
 * temporaries left by interrupted saves, saves that fail under a file size limit, permissions,
 * symbolic links and the binary format.
 */
#include "core/components/component_stream.h"
#include "stream_fixtures.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

using orvanta::TStreamResult;

// Returns "<missing>" rather than an empty array when the file cannot be opened, so an absent file
// never compares equal to an empty one.
QByteArray readOrMissing(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate makes a shorter payload replace the whole old content; a failed ASSERT here returns
// from this helper only, not from the calling test.
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Keeps only the rwx bits (mask 0777), so a value such as 0600 compares directly; -1 for a failed
// stat can match no expected mode.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A saved settings file with Count 42 and its ".bak".
QString savedFile(const QString &dirName)
{
    // Each dirName gives its own folder, so the cases of one test never see each other's files.
    const QString path = orvanta::test::makeScratchDir(dirName) + QStringLiteral("/player.ini");
    TTestSettings s;
    s.Count = 42;
    const TStreamResult r = SaveSettingsFile(&s, path);
    // EXPECT rather than ASSERT: a failed save is reported, and the path is still returned to the
    // caller.
    EXPECT_TRUE(r.ok()) << r.Error.toStdString();
    return path;
}

TEST(SettingsFile, SaveWritesTheFileAndAnIdenticalBackup)
{
    const QString path = savedFile(QStringLiteral("save"));
    const QByteArray text = readOrMissing(path);
    EXPECT_TRUE(text.startsWith("object TTestSettings\r\n"));
    EXPECT_EQ(readOrMissing(path + ".bak"), text);
    // Exactly two entries, the file and its ".bak", so no temporary file is left beside them.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 2);

    TTestSettings back;
    const TStreamResult r = LoadSettingsFile(&back, path);
    EXPECT_EQ(r.Status, TStreamResult::Ok);
    EXPECT_EQ(back.Count, 42);
}

TEST(SettingsFile, EmptyOrDamagedFileIsRestoredFromBackupAndReported)
{
    struct Case
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"damaged", "object TTestSettings\r\n  Count = 7\r\n  Title = 'cut off"},
        {"keys after the end", "object TTestSettings\r\n  bAsk = False\r\nend\r\n  Count = 77\r\nend\r\n"},
        {"wrong kind", "object TTestSettings\r\n  Count = 'seven'\r\nend\r\n"},
        {"out of range", "object TTestSettings\r\n  Count = 4294967296\r\nend\r\n"},
        {"collection shape", "object TTestSettings\r\n  Bands = 3\r\nend\r\n"},
    };
    // Each case starts from a good file with Count 42 and its ".bak", then overwrites only the
    // file, so the backup is what the load can fall back on.
    for (const Case &c : cases) {
        const QString path = savedFile(QString::fromLatin1(c.name));
        const QByteArray good = readOrMissing(path);
        writeRaw(path, c.content);

        TTestSettings s;
        const TStreamResult r = LoadSettingsFile(&s, path);
        // Falling back counts as a fault: the status is RestoredFromBackup, ok() is false and the
        // error names the file, while the value (42) and the file's bytes come back from the
        // backup.
        EXPECT_EQ(r.Status, TStreamResult::RestoredFromBackup) << c.name;
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.Error.contains(path)) << r.Error.toStdString();
        EXPECT_EQ(s.Count, 42) << c.name;
        EXPECT_EQ(readOrMissing(path), good) << c.name;
        // An empty file leaves nothing to keep, so ".damaged" is checked only for the cases with
        // content.
        if (!c.content.isEmpty()) {
            EXPECT_EQ(readOrMissing(path + ".damaged"), c.content);
        }
    }
}

TEST(SettingsFile, DamagedFileWithoutUsableBackupKeepsDefaultsAndSaysSo)
{
    // withBak false means there is no backup at all; true means a backup that is itself cut off.
    // Both must end as Failed.
    for (bool withBak : {false, true}) {
        const QString path = orvanta::test::makeScratchDir(QStringLiteral("nobak%1").arg(withBak)) + "/player.ini";
        writeRaw(path, "object TTestSettings\r\n  Count = 7\r\n");
        if (withBak)
            writeRaw(path + ".bak", "object TTestSettings\r\n  Count = 8\r\n  Count = ");

        TTestSettings s;
        const TStreamResult r = LoadSettingsFile(&s, path);
        EXPECT_EQ(r.Status, TStreamResult::Failed);
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Unable to load file %1 (").arg(path))) << r.Error.toStdString();
        EXPECT_TRUE(r.Error.endsWith(
            QStringLiteral(". Failed to restore file from backup. Loading default settings.")));
        // 5 is the default Count: neither the damaged file's 7 nor the backup's 8 is kept.
        EXPECT_EQ(s.Count, 5);
        // The damaged file stays where it was and is not overwritten by the failed restore.
        EXPECT_EQ(readOrMissing(path), QByteArray("object TTestSettings\r\n  Count = 7\r\n"));
        // The only copy is kept, also across the save that follows with the defaults.
        EXPECT_EQ(readOrMissing(path + ".damaged"), QByteArray("object TTestSettings\r\n  Count = 7\r\n"));
        ASSERT_TRUE(SaveSettingsFile(&s, path).ok());
        EXPECT_EQ(readOrMissing(path + ".damaged"), QByteArray("object TTestSettings\r\n  Count = 7\r\n"));
    }
}

// Saves killed between writing and renaming leave "<file>.~<random>": the next save of the same file removes
// them, and only them (never the file, its ".bak" or other files' names).
TEST(SettingsFile, SaveRemovesTemporaryFilesOfInterruptedSaves)
{
    const QString path = savedFile(QStringLiteral("temps"));
    const QString dir = QFileInfo(path).absolutePath();
    // The first three are temporaries of player.ini and the last one belongs to its ".bak". The
    // kept names differ from them by an uppercase or eight-character suffix, a hyphen, a further
    // extension, another base name or an empty suffix.
    const QStringList stale = {path + ".~abc12", path + ".~0", path + ".~1z141z3", path + ".bak.~x1"};
    const QStringList kept = {path + ".~ABC", path + ".~12345678", path + ".~ab-c", path + ".~abc12.txt",
                              dir + "/other.ini.~abc12", dir + "/player.in.~abc12", path + ".~"};
    for (const QString &f : stale + kept)
        writeRaw(f, "partial");
    TTestSettings s;
    s.Count = 43;
    // Saving player.ini is what clears away its leftovers.
    ASSERT_TRUE(SaveSettingsFile(&s, path).ok());
    for (const QString &f : stale)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString &f : kept)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    TTestSettings back;
    EXPECT_TRUE(LoadSettingsFile(&back, path).ok());
    EXPECT_EQ(back.Count, 43);
    // After the cleanup the save still writes both copies alike.
    EXPECT_EQ(readOrMissing(path + ".bak"), readOrMissing(path));
}

// At start-up the data folder (and below) loses what interrupted saves left, once they are old enough not to
// belong to a save in progress; a link that merely looks like one stays.
TEST(SettingsFile, StartUpRemovesOldTemporaryFilesBelowTheFolder)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("starttemps"));
    ASSERT_TRUE(QDir().mkpath(dir + "/Profile"));
    const QString old1 = dir + "/player.ini.~k3j2", old2 = dir + "/Profile/default.prf.~a", fresh = dir + "/x.ini.~b";
    for (const QString &f : {old1, old2, fresh, dir + "/player.ini", dir + "/player.ini.bak"})
        writeRaw(f, "data");
    // Sets the time ten minutes back on the old temporaries and the real files; fresh keeps the
    // current time, so it counts as a save that may still be running.
    const utimbuf past{::time(nullptr) - 600, ::time(nullptr) - 600};
    for (const QString &f : {old1, old2, dir + "/player.ini", dir + "/player.ini.bak"})
        ASSERT_EQ(::utime(QFile::encodeName(f).constData(), &past), 0);
    // The link carries a temporary-looking name but points at player.ini; the check below proves
    // the link itself, not just its target, survives.
    ASSERT_TRUE(QFile::link(dir + "/player.ini", dir + "/link.~c"));

    // old2 lies in the Profile subfolder, so its removal shows the search goes below the top
    // level.
    orvanta::RemoveInterruptedSaves(dir);
    EXPECT_FALSE(QFile::exists(old1));
    EXPECT_FALSE(QFile::exists(old2));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(dir + "/player.ini"));
    EXPECT_TRUE(QFile::exists(dir + "/player.ini.bak"));
    EXPECT_TRUE(QFileInfo(dir + "/link.~c").isSymLink());
}

TEST(SettingsFile, MissingFileKeepsDefaults)
{
    const QString path = orvanta::test::makeScratchDir(QStringLiteral("missing")) + "/player.ini";
    TTestSettings s;
    const TStreamResult r = LoadSettingsFile(&s, path);
    // A missing file is not a fault: Status Missing still counts as ok(), and the defaults stay.
    EXPECT_EQ(r.Status, TStreamResult::Missing);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(s.Count, 5);
}

TEST(SettingsFile, RestoreThatCannotWriteReportsTheMessage)
{
    // The settings "file" is a folder: it cannot be read, and the backup cannot be put in its place.
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("restorefail"));
    const QString path = dir + "/player.ini";
    ASSERT_TRUE(QDir().mkpath(path + "/inner"));
    writeRaw(path + ".bak", "object TTestSettings\r\n  Count = 9\r\nend\r\n");

    TTestSettings s;
    const TStreamResult r = LoadSettingsFile(&s, path);
    EXPECT_EQ(r.Status, TStreamResult::Failed);
    EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Unable to load file %1 (").arg(path))) << r.Error.toStdString();
    // The backup's 9 is not kept when the backup could not be put in place; the object keeps the
    // default 5.
    EXPECT_EQ(s.Count, 5);
}

TEST(SettingsFile, FailedSaveLeavesFileAndBackupIntact)
{
    const QString path = savedFile(QStringLiteral("failsave"));
    const QByteArray before = readOrMissing(path);
    // The old file is over 100 bytes, so comparing it after the failed save shows it was not cut
    // down to the limit.
    ASSERT_GT(before.size(), 100);

    TTestSettings big;
    // 20000 characters keep the new content well past the 100-byte limit.
    big.Long = QString(20000, u'x');
    // Writes past 100 bytes fail with EFBIG for this process while the limit holds.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TStreamResult r = SaveSettingsFile(&big, path);
    // The old limit is restored right after the save, before any check or later test writes files
    // or output.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(r.Status, TStreamResult::Failed);
    EXPECT_TRUE(r.Error.contains(path)) << r.Error.toStdString();
    EXPECT_EQ(readOrMissing(path), before);
    EXPECT_EQ(readOrMissing(path + ".bak"), before);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 2) << "temporary file left behind";
}

TEST(SettingsFile, OwnerOnlyFilesStayOwnerOnly)
{
    const QString path = orvanta::test::makeScratchDir(QStringLiteral("secret")) + "/player.ini";
    TTestSettings s;
    // OwnerOnly gives mode 0600 to both the file and its ".bak".
    ASSERT_TRUE(SaveSettingsFile(&s, path, orvanta::FileAccess::OwnerOnly).ok());
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(path + ".bak"), 0600);
    // A later save without the flag keeps the file's permissions.
    ASSERT_TRUE(SaveSettingsFile(&s, path).ok());
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(path + ".bak"), 0600);
}

TEST(SettingsFile, LinkedFileStaysALink)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("linked"));
    const QString real = dir + "/real.ini";
    writeRaw(real, "old");
    ASSERT_TRUE(QFile::link(real, dir + "/player.ini"));
    TTestSettings s;
    // Saving through the link writes into the target real.ini, and player.ini must remain a link.
    ASSERT_TRUE(SaveComponentToTextFile(&s, dir + "/player.ini").ok());
    EXPECT_TRUE(QFileInfo(dir + "/player.ini").isSymLink());
    EXPECT_TRUE(readOrMissing(real).startsWith("object TTestSettings"));
}

TEST(SettingsFile, BinaryFileRoundTrips)
{
    const QString path = orvanta::test::makeScratchDir(QStringLiteral("binary")) + "/list.state";
    TTestSettings s;
    s.Count = 77;
    s.Comment = QStringLiteral("Ünïcode");
    s.Bands()->Add()->CenterFreq = 60;
    ASSERT_TRUE(SaveComponentToBinaryFile(&s, path).ok());
    // "TPF0" leads the binary form, which sets it apart from the "object ..." text form.
    EXPECT_TRUE(readOrMissing(path).startsWith("TPF0"));
    TTestSettings back;
    ASSERT_TRUE(LoadComponentFromBinaryFile(&back, path).ok());
    EXPECT_EQ(back.Count, 77);
    EXPECT_EQ(back.Comment, s.Comment);
    EXPECT_EQ(back.Bands()->Count(), 1);

    // Cutting the file to its first 30 bytes damages it; the binary load must then report Failed
    // with the path in its error.
    writeRaw(path, readOrMissing(path).left(30));
    TTestSettings damaged;
    const TStreamResult r = LoadComponentFromBinaryFile(&damaged, path);
    EXPECT_EQ(r.Status, TStreamResult::Failed);
    EXPECT_TRUE(r.Error.contains(path));
}

} // namespace
