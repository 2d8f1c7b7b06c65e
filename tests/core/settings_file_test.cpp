#include "core/components/component_stream.h"
#include "stream_fixtures.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using orvanta::TStreamResult;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A saved settings file with Count 42 and its ".bak".
QString savedFile(const QString &dirName)
{
    const QString path = orvanta::test::makeScratchDir(dirName) + QStringLiteral("/player.ini");
    TTestSettings s;
    s.Count = 42;
    const TStreamResult r = SaveSettingsFile(&s, path);
    EXPECT_TRUE(r.ok()) << r.Error.toStdString();
    return path;
}

TEST(SettingsFile, SaveWritesTheFileAndAnIdenticalBackup)
{
    const QString path = savedFile(QStringLiteral("save"));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.startsWith("object TTestSettings\r\n"));
    EXPECT_EQ(readAll(path + ".bak"), text);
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
    };
    for (const Case &c : cases) {
        const QString path = savedFile(QString::fromLatin1(c.name));
        const QByteArray good = readAll(path);
        writeRaw(path, c.content);

        TTestSettings s;
        const TStreamResult r = LoadSettingsFile(&s, path);
        EXPECT_EQ(r.Status, TStreamResult::RestoredFromBackup) << c.name;
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.Error.contains(path)) << r.Error.toStdString();
        EXPECT_EQ(s.Count, 42) << c.name;
        EXPECT_EQ(readAll(path), good) << c.name;
        if (!c.content.isEmpty()) {
            EXPECT_EQ(readAll(path + ".damaged"), c.content);
        }
    }
}

TEST(SettingsFile, DamagedFileWithoutUsableBackupKeepsDefaultsAndSaysSo)
{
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
        EXPECT_EQ(s.Count, 5);
        EXPECT_EQ(readAll(path), QByteArray("object TTestSettings\r\n  Count = 7\r\n"));
        // The only copy is kept, also across the save that follows with the defaults.
        EXPECT_EQ(readAll(path + ".damaged"), QByteArray("object TTestSettings\r\n  Count = 7\r\n"));
        ASSERT_TRUE(SaveSettingsFile(&s, path).ok());
        EXPECT_EQ(readAll(path + ".damaged"), QByteArray("object TTestSettings\r\n  Count = 7\r\n"));
    }
}

TEST(SettingsFile, MissingFileKeepsDefaults)
{
    const QString path = orvanta::test::makeScratchDir(QStringLiteral("missing")) + "/player.ini";
    TTestSettings s;
    const TStreamResult r = LoadSettingsFile(&s, path);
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
    EXPECT_EQ(s.Count, 5);
}

TEST(SettingsFile, FailedSaveLeavesFileAndBackupIntact)
{
    const QString path = savedFile(QStringLiteral("failsave"));
    const QByteArray before = readAll(path);
    ASSERT_GT(before.size(), 100);

    TTestSettings big;
    big.Long = QString(20000, u'x');
    // Writes past 100 bytes fail with EFBIG for this process while the limit holds.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TStreamResult r = SaveSettingsFile(&big, path);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(r.Status, TStreamResult::Failed);
    EXPECT_TRUE(r.Error.contains(path)) << r.Error.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(readAll(path + ".bak"), before);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 2) << "temporary file left behind";
}

TEST(SettingsFile, OwnerOnlyFilesStayOwnerOnly)
{
    const QString path = orvanta::test::makeScratchDir(QStringLiteral("secret")) + "/player.ini";
    TTestSettings s;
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
    ASSERT_TRUE(SaveComponentToTextFile(&s, dir + "/player.ini").ok());
    EXPECT_TRUE(QFileInfo(dir + "/player.ini").isSymLink());
    EXPECT_TRUE(readAll(real).startsWith("object TTestSettings"));
}

TEST(SettingsFile, BinaryFileRoundTrips)
{
    const QString path = orvanta::test::makeScratchDir(QStringLiteral("binary")) + "/list.state";
    TTestSettings s;
    s.Count = 77;
    s.Comment = QStringLiteral("Ünïcode");
    s.Bands()->Add()->CenterFreq = 60;
    ASSERT_TRUE(SaveComponentToBinaryFile(&s, path).ok());
    EXPECT_TRUE(readAll(path).startsWith("TPF0"));
    TTestSettings back;
    ASSERT_TRUE(LoadComponentFromBinaryFile(&back, path).ok());
    EXPECT_EQ(back.Count, 77);
    EXPECT_EQ(back.Comment, s.Comment);
    EXPECT_EQ(back.Bands()->Count(), 1);

    writeRaw(path, readAll(path).left(30));
    TTestSettings damaged;
    const TStreamResult r = LoadComponentFromBinaryFile(&damaged, path);
    EXPECT_EQ(r.Status, TStreamResult::Failed);
    EXPECT_TRUE(r.Error.contains(path));
}

} // namespace
