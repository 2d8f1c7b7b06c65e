/*
 * Implements BuilderTest. SetUp brings up tag reading, the track database on SQLite in a fresh
 * scratch folder, the duration and command hooks, and an event-log writer. TearDown waits for
 * pending library work, then removes those hooks. MakeLibrary drives the installed command service
 * and blocks through WaitForBuilders. LibraryFiles, Info and LogLines then read what the build
 * left in the database, the tags and the captured log.
 */
#include "builder_fixture.h"

#include "mariadb_server.h"
#include "test_env.h"

#include "audio/device/audio_devlists.h"
#include "audio/playback/eventlog_hook.h"
#include "core/settings/com_datafolder.h"
#include "library/build/library_builders.h"
#include "library/build/library_service.h"
#include "library/db/dm_sqlite.h"
#include "library/db/duration_hooks.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "services/library/library_commands.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

using namespace orvanta::library;

void BuilderTest::SetUp()
{
    Dir = orvanta::test::makeScratchDir(QStringLiteral("builder"));
    DataFolder = Dir + QLatin1Char('/');
    // Tags are read in this process rather than by a helper.
    SetUseTagReadHelper(false);
    InitTagLibLoader();
    SetTagEditorParams(TTagEditorParams::Create(QString(), false, false));
    TDatabaseParams p;
    p.DBPath = Dir + QStringLiteral("/tracks.db");
    p.UsrDir = Dir + QLatin1Char('/');
    InitAdditionalInfoStorage(aiSQLite, p);
    // Stops the test with the database's last error when SQLite storage did not come up.
    ASSERT_TRUE(dmSQLite && dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
    InstallDurationCacheHooks();
    InstallLibraryCommands();
    // Each line is kept as "type|text" for LogLines.
    orvanta::setEventLogWriter([this](const QString &AMsg, TReportType AType, const QString &, const TPlaylistEntry *) {
        Log << QStringLiteral("%1|%2").arg(int(AType)).arg(AMsg);
    });
}

void BuilderTest::TearDown()
{
    // Library work must finish before the hooks it may call are removed below.
    WaitForLibraryUpdates();
    QCoreApplication::processEvents();
    orvanta::setEventLogWriter({});
    orvanta::SetLibraryCommands(nullptr);
    SetTrackDurationHooks(nullptr, nullptr);
}

bool BuilderTest::UseMariaDb(QString &AError)
{
    TMariaDbServer *server = TMariaDbServer::Shared(AError);
    if (!server)
        return false;
    TDatabaseParams p;
    p.Host = server->Host();
    p.User = TMariaDbServer::User();
    p.Pass = TMariaDbServer::Password();
    // A fresh database per test, named from 12 characters of a new UUID, so tests on the shared
    // server never see each other's data.
    p.Database = QStringLiteral("orv_build_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    p.UsrDir = Dir + QLatin1Char('/');
    // Replaces the SQLite storage from SetUp; dmSQLite then works on MySQL, as IsMySql checks.
    InitAdditionalInfoStorage(aiMySQL, p);
    EXPECT_TRUE(dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
    EXPECT_TRUE(dmSQLite->IsMySql());
    if (!dmSQLite->PingResult())
        AError = GetLastDatabaseError();
    return dmSQLite->PingResult();
}

bool BuilderTest::WaitForBuilders(int ATimeoutMs)
{
    orvanta::test::settleUntil([] { return RunningLibraryBuilders() <= 0; }, ATimeoutMs);
    // A few event-loop turns let queued log lines from the finished builder arrive; the result
    // rests only on the final count.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return RunningLibraryBuilders() == 0;
}

void BuilderTest::MakeLibrary(const QString &AText)
{
    ILibraryCommands *commands = orvanta::LibraryCommands();
    ASSERT_NE(commands, nullptr);
    // Cleared first, so LogLines sees only this run's lines.
    Log.clear();
    commands->ProcessMakeLibraryCommand(AText);
    ASSERT_TRUE(WaitForBuilders());
}

QSet<QString> BuilderTest::LibraryFiles(const QString &AName)
{
    QSet<QString> files;
    const int id = dmSQLite->LibraryGetIdByName(AName);
    QList<TLibraryTrack> tracks;
    EXPECT_TRUE(dmSQLite->LibrarySelect(id, tracks));
    // The set merges duplicate file names.
    for (const TLibraryTrack &t : tracks)
        files.insert(t.FN);
    return files;
}

TPlaylistEntry BuilderTest::Info(const QString &AFileName)
{
    TPlaylistEntry t;
    ReadTrackInfo(AFileName, t, rfAddInfo);
    return t;
}

QStringList BuilderTest::LogLines(const QString &AStart) const
{
    QStringList r;
    for (const QString &l : Log)
        if (l.section(QLatin1Char('|'), 1).startsWith(AStart))
            r << l;
    return r;
}
