// The file side every settings object shares (orvanta::TSettingsFile): its default file and the save with and
// without ".bak", owner-only where the kind says so.
#include "core/settings/settings_file.h"
#include "stream_fixtures.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString g_baseDefaultFile;
QString baseDefaultFile() { return g_baseDefaultFile; }

class TTestSettingsFile : public TTestSettings, public orvanta::TSettingsFile
{
public:
    explicit TTestSettingsFile(const TKind &AKind) : TSettingsFile(*this, AKind) {}
    using TSettingsFile::ReadFile;
    using TSettingsFile::SaveFile;
};

int permissionBits(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(SettingsFileBase, EmptyNameMeansTheDefaultFile)
{
    g_baseDefaultFile = orvanta::test::makeScratchDir(QStringLiteral("base_default")) + "/own.ini";
    TTestSettingsFile saved({&baseDefaultFile, "Error saving: %1.", false});
    saved.Count = 42;
    ASSERT_TRUE(saved.SaveFile(QString()));
    ASSERT_TRUE(QFile::exists(g_baseDefaultFile));

    TTestSettingsFile loaded({&baseDefaultFile, "Error saving: %1.", false});
    EXPECT_TRUE(loaded.ReadFile(QString()).ReadSuccessful);
    EXPECT_EQ(loaded.Count, 42);
    EXPECT_TRUE(loaded.ReadSuccessful());
}

// An older file readable by others, saved again: an owner-only kind closes it (and its ".bak") whether or
// not a ".bak" is written; another kind keeps its permissions.
TEST(SettingsFileBase, SaveKeepsTheKindsPermissions)
{
    struct Case
    {
        bool ownerOnly;
        bool withBackup;
        int mode;
    };
    for (const Case c : {Case{true, true, 0600}, Case{true, false, 0600}, Case{false, false, 0644}}) {
        const QString path = orvanta::test::makeScratchDir(QStringLiteral("base_mode_%1%2")
                                                               .arg(int(c.ownerOnly))
                                                               .arg(int(c.withBackup)))
                             + "/own.ini";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object TTestSettings\r\nend\r\n");
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

        TTestSettingsFile s({nullptr, "Error saving: %1.", c.ownerOnly});
        ASSERT_TRUE(s.SaveFile(path, c.withBackup));
        EXPECT_EQ(permissionBits(path), c.mode) << c.ownerOnly << c.withBackup;
        EXPECT_EQ(QFile::exists(path + ".bak"), c.withBackup) << c.ownerOnly << c.withBackup;
        if (c.withBackup) {
            EXPECT_EQ(permissionBits(path + ".bak"), c.mode);
        }
    }
}

} // namespace
