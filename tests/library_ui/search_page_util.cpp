/*
 * Fixture helpers for the search page tests. SetUp builds on the builder fixture's scratch folder,
 * places the window-position file there, and creates fresh player and profile objects for the
 * PlayerIni and Profile pointers. TearDown nulls those pointers before the base teardown runs.
 * Track writes real tagged audio files, and MakeLibrary registers them in a new SQLite library.
 * SetTags and StoredTags round-trip user tags through the track-information writer and reader.
 */
#include "search_page_util.h"

#include "media_fixture.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"

#include <QDir>

using namespace orvanta::library;

void SearchPageTest::SetUp()
{
    BuilderTest::SetUp();
    // Dir is only valid after BuilderTest::SetUp, so this must come after that call.
    WindowPosIniFileName = Dir + QStringLiteral("/windowpos.ini");
    Player = std::make_unique<TPlayerIni>();
    ProfileObj = std::make_unique<TProfileStd>();
    ProfileObj->PlaylistTabs->Add()->TabType = 0;
    PlayerIni = Player.get();
    Profile = ProfileObj.get();
}

void SearchPageTest::TearDown()
{
    // Cleared before the base teardown so the pointers never outlive the objects this fixture
    // owns.
    Profile = nullptr;
    PlayerIni = nullptr;
    WindowPosIniFileName.clear();
    BuilderTest::TearDown();
}

QString SearchPageTest::Track(const QString &AName, const QString &ATitle, const QString &AArtist, const QString &ASub)
{
    // An ASub of "a/b" gives Dir/a/b, and mkpath creates both levels.
    const QString folder = ASub.isEmpty() ? Dir : Dir + QLatin1Char('/') + ASub;
    QDir().mkpath(folder);
    const QString f = MakeAudioFile(folder, AName, ATitle, AArtist);
    // A failed file is reported with its name, but the empty path is still returned.
    EXPECT_FALSE(f.isEmpty()) << AName.toStdString();
    return f;
}

int SearchPageTest::MakeLibrary(const QString &AName, const QStringList &AFiles)
{
    // If LibraryCreate fails, id stays -1 and the loop still runs with it.
    int id = -1;
    EXPECT_TRUE(dmSQLite->LibraryCreate(AName, id));
    for (const QString &f : AFiles) {
        TPlaylistEntry e;
        ReadTrackInfo(f, e, rfAddInfo);
        EXPECT_TRUE(dmSQLite->LibraryAddTrack(id, dmSQLite->GetTrackId(f, true), f));
    }
    return id;
}

void SearchPageTest::SetTags(const QString &AFile, const QString &ATags)
{
    TPlaylistEntry e;
    ReadTrackInfo(AFile, e, rfAddInfo);
    e.TagsList = ATags;
    QString error;
    // A return of 0 counts as failure, with the writer's error text attached.
    EXPECT_NE(WriteTrackInfo(AFile, e, wfAddInfo | wfAddInfoOnly | wfShowErrors, &error), 0) << error.toStdString();
}

QString SearchPageTest::StoredTags(const QString &AFile)
{
    TPlaylistEntry e;
    ReadTrackInfo(AFile, e, rfAddInfo);
    return e.TagsList;
}
