// Users and permissions: the rights test, logins, the stored list in system.ini and the restriction file
// the sibling tools read.

#include "remote_test_util.h"

#include "core/components/component_stream.h"
#include "core/util/mz_notice.h"
#include "services/remote/uac_password.h"
#include "test_files.h"

#include <QFile>

using remotetest::addTestUser;
using remotetest::TSettingsScope;

namespace {

// The scrambled form is ours; the tests build it the way the store does, from component text.
QString scrambledForTest(const QByteArray &AText)
{
    // Each UTF-16 unit is XORed with the same constant, so applying the function twice gives back
    // the text.
    QString s = QString::fromUtf8(AText);
    for (QChar &ch : s)
        ch = QChar(char16_t(ch.unicode() ^ 0x5A3C));
    return s;
}

TEST(UacPermissions, HasPermOverEveryRight)
{
    TSettingsScope scope(QStringLiteral("uac_perm"));
    // Admin has an empty password; each "only" user holds exactly one right, and "nobody" holds
    // none.
    addTestUser(QStringLiteral("Admin"), QString(), UACPermBit(ucAdmin));
    for (int p = 0; p < UACPermCount; ++p) {
        const auto perm = TUACPerm(p);
        addTestUser(QStringLiteral("only%1").arg(p), QStringLiteral("pw"), UACPermBit(perm));
    }
    addTestUser(QStringLiteral("nobody"), QStringLiteral("pw"), 0);

    // Nobody logged in: no restriction.
    for (int p = 0; p < UACPermCount; ++p)
        EXPECT_TRUE(UAC::HasPerm(TUACPerm(p), false)) << p;

    // The name is given in lower case, yet it matches "Admin".
    ASSERT_TRUE(UAC::Login(QStringLiteral("admin"), QString()));
    for (int p = 0; p < UACPermCount; ++p)
        EXPECT_TRUE(UAC::HasPerm(TUACPerm(p), false)) << "ucAdmin holds every right: " << p;

    // Right 0 is left out of this loop; each other single-right user passes exactly the one right
    // it holds.
    for (int held = 1; held < UACPermCount; ++held) {
        ASSERT_TRUE(UAC::Login(QStringLiteral("only%1").arg(held), QStringLiteral("pw")));
        for (int p = 0; p < UACPermCount; ++p)
            EXPECT_EQ(UAC::HasPerm(TUACPerm(p), false), p == held) << "held " << held << " asked " << p;
    }
    ASSERT_TRUE(UAC::Login(QStringLiteral("nobody"), QStringLiteral("pw")));
    for (int p = 0; p < UACPermCount; ++p)
        EXPECT_FALSE(UACHasPerm(TUACPerm(p), false)) << p;
    EXPECT_FALSE(CheckDspPermission()) << "the DSP pages ask the same test";
}

TEST(UacPermissions, LoginByNameInAnyCaseAndExactPassword)
{
    TSettingsScope scope(QStringLiteral("uac_login"));
    addTestUser(QStringLiteral("Admin"), QString(), UACPermBit(ucAdmin));
    TUACUser *first = addTestUser(QStringLiteral("Maria"), QStringLiteral("Night0wl"), UACPermBit(ucPlayback));
    TUACUser *second = addTestUser(QStringLiteral("maria"), QStringLiteral("other"), UACPermBit(ucDSP));
    // Users added so far have their passwords stored as hashes, while Plain, added afterwards,
    // keeps its plain text.
    UAC::WriteUsers(); // passwords now stored as hashes: the table covers both forms
    addTestUser(QStringLiteral("Plain"), QStringLiteral("Old"), 0);

    struct Case
    {
        const char *Name;
        const char *Password;
        bool Ok;
        TUACUser *Who;
    };
    // Names match in any case, but passwords must match exactly, including case and trailing
    // spaces. "Maria" and "maria" differ only in case, so the password decides which of them logs
    // in.
    const Case cases[] = {
        {"Maria", "Night0wl", true, first},   {"MARIA", "Night0wl", true, first},
        {"mArIa", "Night0wl", true, first},   {"Maria", "night0wl", false, nullptr},
        {"Maria", "Night0wl ", false, nullptr}, {"Maria", "", false, nullptr},
        {"maria", "other", true, second},     {"Admin", "", true, nullptr},
        {"admin", "x", false, nullptr},       {"Nobody", "", false, nullptr},
        {"plain", "Old", true, nullptr},      {"Plain", "old", false, nullptr},
    };
    for (const Case &c : cases) {
        TUACUser *before = UAC::CurrentUser();
        const bool ok = UAC::Login(QString::fromUtf8(c.Name), QString::fromUtf8(c.Password));
        EXPECT_EQ(ok, c.Ok) << c.Name << " / " << c.Password;
        if (!ok) {
            // The check compares against the user read before this attempt.
            EXPECT_EQ(UAC::CurrentUser(), before) << "a failed login changes nothing";
        } else if (c.Who) {
            EXPECT_EQ(UAC::CurrentUser(), c.Who) << c.Name;
        }
    }
}

TEST(UacPermissions, PasswordsAreSaltedHashes)
{
    const QString a = orvanta::HashUserPassword(QStringLiteral("s3cret"));
    const QString b = orvanta::HashUserPassword(QStringLiteral("s3cret"));
    EXPECT_TRUE(orvanta::IsHashedUserPassword(a));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_FALSE(a.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(orvanta::CheckUserPassword(a, QStringLiteral("s3cret")));
    EXPECT_FALSE(orvanta::CheckUserPassword(a, QStringLiteral("S3cret")));
    EXPECT_FALSE(orvanta::CheckUserPassword(a, QString()));
    // An empty stored password matches only an empty input.
    EXPECT_TRUE(orvanta::CheckUserPassword(QString(), QString()));
    EXPECT_FALSE(orvanta::CheckUserPassword(QString(), QStringLiteral("x")));
    // A damaged hash never matches.
    EXPECT_FALSE(orvanta::CheckUserPassword(QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"), QString()));
}

// "pd1" the playlist generator, "pd2" the advertisement tool, "pd3" the music library: one line per tool
// the current user may not start.
TEST(UacToolRestrictions, LinesForEveryCombinationOfToolRights)
{
    TSettingsScope scope(QStringLiteral("uac_ptemp"));
    addTestUser(QStringLiteral("Admin"), QString(), UACPermBit(ucAdmin));
    // Bits 1, 2 and 4 of the mask add ucLWeave, ucAds and ucLibrary. A tool's line is written only
    // when its right is missing, so mask 5 expects "pd2\r\n" alone.
    for (int mask = 0; mask < 8; ++mask) {
        TUACPerms perms = UACPermBit(ucPlayback);
        if (mask & 1)
            perms |= UACPermBit(ucLWeave);
        if (mask & 2)
            perms |= UACPermBit(ucAds);
        if (mask & 4)
            perms |= UACPermBit(ucLibrary);
        const QString name = QStringLiteral("tools%1").arg(mask);
        addTestUser(name, QString(), perms);
        // Each login rewrites the restriction file for the user who is now logged in.
        ASSERT_TRUE(UAC::Login(name, QString()));
        QByteArray expected;
        if (!(mask & 1))
            expected += "pd1\r\n";
        if (!(mask & 2))
            expected += "pd2\r\n";
        if (!(mask & 4))
            expected += "pd3\r\n";
        EXPECT_EQ(readAll(scope.ptempFile()), expected) << "mask " << mask;
    }
    // Admin may start every tool, so the file is empty.
    ASSERT_TRUE(UAC::Login(QStringLiteral("Admin"), QString()));
    EXPECT_EQ(readAll(scope.ptempFile()), QByteArray()) << "every tool allowed: an empty file";
    // Written through a temporary file renamed over the old one: nothing else is left in the folder.
    EXPECT_EQ(QDir(DataFolder + QStringLiteral("Temp")).entryList(QDir::Files), QStringList{QStringLiteral("ptemp.dat")});

    // At exit with several users stored, all three tools are listed, whoever was logged in.
    UAC::Finalize();
    EXPECT_EQ(readAll(scope.ptempFile()), QByteArray("pd1\r\npd2\r\npd3\r\n")) << "two or more users at exit";
}

TEST(UacStore, FirstStartHasOneAdminAndNoRestrictionFile)
{
    TSettingsScope scope(QStringLiteral("uac_first"));
    // Reading from empty settings yields the single default Admin, with an empty password and no
    // rights restricted before a login.
    UAC::ReadUsers();
    ASSERT_EQ(UAC::Users()->Count(), 1);
    const TUACUser *u = UAC::Users()->Items(0);
    EXPECT_EQ(u->Username, QStringLiteral("Admin"));
    EXPECT_TRUE(u->Password.isEmpty());
    EXPECT_EQ(u->Permissions, UACPermBit(ucAdmin));
    EXPECT_FALSE(u->DefaultUser);
    EXPECT_EQ(UAC::CurrentUser(), nullptr);
    EXPECT_FALSE(QFile::exists(scope.ptempFile()));
    EXPECT_TRUE(UAC::HasPerm(ucSettings, false));
    // With one user stored, Finalize removes the file instead of writing it.
    UAC::Finalize();
    EXPECT_FALSE(QFile::exists(scope.ptempFile())) << "a single user: the file is removed at exit";
}

TEST(UacStore, UsersRoundTripThroughSystemIni)
{
    TSettingsScope scope(QStringLiteral("uac_roundtrip"));
    addTestUser(QStringLiteral("Admin"), QStringLiteral("root pw"), UACPermBit(ucAdmin));
    TUACUser *dj = addTestUser(QStringLiteral("Dj Ana"), QStringLiteral("ÄnaPw"),
                               UACPermBit(ucPlayback) | UACPermBit(ucCartWall) | UACPermBit(ucAds));
    dj->DefaultUser = true;
    // Night holds every right except ucAdmin.
    addTestUser(QStringLiteral("Night"), QString(), UACAllPerms & ~UACPermBit(ucAdmin));
    UAC::WriteUsers();
    EXPECT_FALSE(SystemIni->Settings.contains(QStringLiteral("Admin"))) << "the stored text is scrambled";
    const QString file = DataFolder + QStringLiteral("system.ini");
    ASSERT_TRUE(SystemIni->Save(file));
    const QByteArray onDisk = readAll(file);
    EXPECT_FALSE(onDisk.contains("root pw"));
    EXPECT_FALSE(onDisk.contains("Dj Ana"));

    // The list is read back from the saved file, not from memory, so the round trip covers the
    // disk format.
    UAC::Reset();
    TSystemIni reread;
    reread.Read(file);
    SystemIni->Settings = reread.Settings;
    UAC::ReadUsers();
    ASSERT_EQ(UAC::Users()->Count(), 3);
    const TUACUser *a = UAC::Users()->Items(0);
    const TUACUser *b = UAC::Users()->Items(1);
    const TUACUser *c = UAC::Users()->Items(2);
    EXPECT_EQ(a->Username, QStringLiteral("Admin"));
    EXPECT_EQ(b->Username, QStringLiteral("Dj Ana"));
    EXPECT_EQ(c->Username, QStringLiteral("Night"));
    EXPECT_TRUE(orvanta::IsHashedUserPassword(a->Password));
    // An empty password stays empty instead of being hashed.
    EXPECT_TRUE(c->Password.isEmpty());
    EXPECT_EQ(b->Permissions, UACPermBit(ucPlayback) | UACPermBit(ucCartWall) | UACPermBit(ucAds));
    EXPECT_EQ(c->Permissions, UACAllPerms & ~UACPermBit(ucAdmin));
    EXPECT_TRUE(b->DefaultUser);
    EXPECT_FALSE(a->DefaultUser);
    // With several users stored and nobody logged in, all three tools are restricted.
    EXPECT_EQ(readAll(scope.ptempFile()), QByteArray("pd1\r\npd2\r\npd3\r\n")) << "several users, nobody in yet";
    EXPECT_TRUE(UAC::Login(QStringLiteral("dj ana"), QStringLiteral("ÄnaPw")));
    // Dj Ana holds ucAds, so only pd2 drops out; the name was matched in lower case.
    EXPECT_EQ(readAll(scope.ptempFile()), QByteArray("pd1\r\npd3\r\n"));
}

TEST(UacStore, OldPlainPasswordLogsInAndIsStoredHashed)
{
    TSettingsScope scope(QStringLiteral("uac_plain"));
    // This is the older list format, with plain passwords and an unknown Colour property, stored
    // scrambled as the store expects.
    const QByteArray older = "object TUACUsersClass\r\n"
                             "  Users = <\r\n"
                             "    item\r\n"
                             "      Username = 'Admin'\r\n"
                             "      Password = 'Tower#1'\r\n"
                             "      DefaultUser = False\r\n"
                             "      Permissions = [ucAdmin]\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      Username = 'Anna'\r\n"
                             "      Password = 'morning'\r\n"
                             "      DefaultUser = True\r\n"
                             "      Permissions = [ucPlayback, ucAds]\r\n"
                             "      Colour = 5\r\n"
                             "    end>\r\n"
                             "end\r\n";
    SystemIni->Settings = scrambledForTest(older);
    UAC::ReadUsers();
    EXPECT_TRUE(UAC::ReadError().isEmpty()) << UAC::ReadError().toStdString();
    ASSERT_EQ(UAC::Users()->Count(), 2) << "an unknown property skips only itself";
    EXPECT_EQ(UAC::Users()->Items(1)->Permissions, UACPermBit(ucPlayback) | UACPermBit(ucAds));
    // Plain passwords are compared with their case too.
    EXPECT_FALSE(UAC::Login(QStringLiteral("admin"), QStringLiteral("tower#1")));
    EXPECT_TRUE(UAC::Login(QStringLiteral("admin"), QStringLiteral("Tower#1")));

    // Writing stores both plain passwords as hashes; reading them back checks that they still log
    // in.
    UAC::WriteUsers();
    UAC::Reset();
    UAC::ReadUsers();
    ASSERT_EQ(UAC::Users()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(orvanta::IsHashedUserPassword(UAC::Users()->Items(i)->Password)) << i;
        EXPECT_FALSE(UAC::Users()->Items(i)->Password.contains(QStringLiteral("morning")));
    }
    EXPECT_TRUE(UAC::Login(QStringLiteral("ANNA"), QStringLiteral("morning")));
    EXPECT_FALSE(UAC::Login(QStringLiteral("Anna"), QStringLiteral("Morning")));
}

TEST(UacStore, UnreadableTextIsKeptAsStored)
{
    TSettingsScope scope(QStringLiteral("uac_damaged"));
    const QString damaged = scrambledForTest("object TUACUsersClass\r\n  Users = <\r\n    item\r\n      Username = 'A");
    // The text ends inside a user item, so it cannot be read.
    SystemIni->Settings = damaged;
    UAC::ReadUsers();
    EXPECT_FALSE(UAC::ReadError().isEmpty());
    ASSERT_EQ(UAC::Users()->Count(), 1) << "the default user stands in";
    // While the read has failed, writing leaves the stored text exactly as it was.
    UAC::WriteUsers();
    EXPECT_EQ(SystemIni->Settings, damaged) << "never overwritten by the stand-in list";
    // Only after the edited list is accepted does WriteUsers replace the damaged text.
    UAC::AcceptEditedUsers();
    UAC::WriteUsers();
    EXPECT_NE(SystemIni->Settings, damaged) << "the operator saved a list in the accounts dialog";
}

// Counts TUserChanged notices that reach the object registered as the main window.
class UacMainWindowProbe : public QObject
{
public:
    UacMainWindowProbe()
    {
        FNotices.On<orvanta::TUserChanged>([this](const orvanta::TUserChanged &) { ++Changes; });
    }
    int Changes = 0;
    // Notices are handled by FNotices first; any other event falls through to QObject.
    bool event(QEvent *AEvent) override { return FNotices.Dispatch(AEvent) || QObject::event(AEvent); }

private:
    orvanta::TNoticeHandlers FNotices;
};

TEST(UacDefaultUser, ProfileLoadNeverReplacesAUserWhoSwitchedIn)
{
    TSettingsScope scope(QStringLiteral("uac_default"));
    UacMainWindowProbe wnd;
    // The probe receives the notices for this test.
    UAC::SetMainWindow(&wnd);
    addTestUser(QStringLiteral("Admin"), QStringLiteral("a"), UACPermBit(ucAdmin));
    TUACUser *onAir = addTestUser(QStringLiteral("OnAir"), QStringLiteral("b"), UACPermBit(ucPlayback));
    onAir->DefaultUser = true;
    TUACUser *chief = addTestUser(QStringLiteral("Chief"), QStringLiteral("c"), UACPermBit(ucSettings));

    // The first call logs in the user marked as default and sends one notice.
    EXPECT_TRUE(UAC::LoginDefaultUser()) << "first profile load";
    EXPECT_EQ(UAC::CurrentUser(), onAir);
    EXPECT_EQ(wnd.Changes, 1) << "the main window applies the rights at once";
    EXPECT_TRUE(UAC::LoginDefaultUser());
    EXPECT_EQ(UAC::CurrentUser(), onAir);

    ASSERT_TRUE(UAC::Login(QStringLiteral("chief"), QStringLiteral("c")));
    // Three notices have arrived by this point, counting the explicit login of Chief.
    EXPECT_EQ(wnd.Changes, 3);
    // Once a user has switched in by name, loading the default refuses, keeps Chief and sends no
    // further notice.
    EXPECT_FALSE(UAC::LoginDefaultUser()) << "a later profile load";
    EXPECT_EQ(UAC::CurrentUser(), chief);
    EXPECT_EQ(wnd.Changes, 3);
}

TEST(UacDefaultUser, NoDefaultUserKeepsNobody)
{
    TSettingsScope scope(QStringLiteral("uac_nodefault"));
    addTestUser(QStringLiteral("Admin"), QString(), UACPermBit(ucAdmin));
    // No user is marked as default, so nobody is logged in.
    EXPECT_FALSE(UAC::LoginDefaultUser());
    EXPECT_EQ(UAC::CurrentUser(), nullptr);
}

} // namespace
