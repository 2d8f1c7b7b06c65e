#include "app/startup/tag_edit_init.h"
#include "broadcast_services_stub.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "player/hooks/track_hooks.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvanta::library;

// Its own suite (its own process): nothing of tag editing is set up before it.
TEST(TagEditInit, FirstPhaseSetsUpTagReadingSecondTheTrackDatabase)
{
    const QString oldFolder = DataFolder;
    SystemIni = nullptr;
    InitTagEditing(0, true); // no settings yet: nothing
    EXPECT_THROW(GetTagLibLoader(), std::runtime_error);

    TSystemIni ini;
    ini.DisableTags = true;
    ini.TagReadHelper = true;
    ini.SQLitePathDedicated = true;
    ini.AdditionalInfoStorage = aiSQLite;
    SystemIni = &ini;
    InitTagEditing(3, true); // no such phase
    EXPECT_THROW(GetTagLibLoader(), std::runtime_error);

    // Phase 1, keeping the helper choice as it is: tags off, so the file name answers.
    InitTagEditing(1, false);
    EXPECT_FALSE(UseTagReadHelper());
    orvanta::taglib::TTagLibTags tags;
    ASSERT_EQ(GetTagLibLoader().ReadTag(QStringLiteral("/m/Some Band - Some Song.mp3"), false, tags), 0);
    EXPECT_EQ(tags.Artist, QStringLiteral("Some Band"));
    EXPECT_EQ(tags.Title, QStringLiteral("Some Song"));
    EXPECT_FALSE(orvanta::trackInfoReader()); // the readers come with phase 2
    EXPECT_EQ(dmSQLite, nullptr);

    // Phase 2: the track database in the data folder and the readers the playlists use.
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("tag-edit-init")) + QLatin1Char('/');
    InitTagEditing(2, true);
    ASSERT_NE(dmSQLite, nullptr);
    EXPECT_TRUE(dmSQLite->PingResult());
    EXPECT_EQ(dmSQLite->DBPath(), DataFolder + QStringLiteral("tracks.db"));
    EXPECT_EQ(GetTagEditorParams().NoCoverFN, DataFolder + QStringLiteral("nocover.png"));
    {
        // A connected relay sends the picture for tracks without cover to the outputs and the export.
        struct Artwork : BroadcastServicesStub
        {
            void UpdateCastArtwork(const QByteArray *A) override { Cast = A ? *A : QByteArray("none"); }
            void SetExportArtwork(const QByteArray *A) override { Export = A ? *A : QByteArray("none"); }
            QByteArray Cast, Export;
        } art;
        orvanta::SetBroadcastServices(&art);
        QFile cover(DataFolder + QStringLiteral("nocover.png"));
        ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
        cover.write("\x89PNG cover");
        cover.close();
        RelayStateEvent(2);
        EXPECT_EQ(art.Cast, QByteArray("\x89PNG cover"));
        EXPECT_EQ(art.Export, QByteArray("\x89PNG cover"));
        cover.remove();
        RelayStateEvent(2);
        EXPECT_EQ(art.Cast, QByteArray("none")) << "without the file the artwork is cleared";
        orvanta::SetBroadcastServices(nullptr);
    }
    ASSERT_TRUE(orvanta::trackInfoReader());
    const QString fn = DataFolder + QStringLiteral("Other Band - Other Song.mp3");
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not really audio");
    f.close();
    TPlaylistEntry e;
    EXPECT_EQ(orvanta::readTrackInfo(fn, e) & trTag, trTag);
    EXPECT_EQ(e.Title, QStringLiteral("Other Song"));
    EXPECT_EQ(e.Artist, QStringLiteral("Other Band"));
    EXPECT_EQ(e.TrackId, dmSQLite->GetTrackId(fn, false));
    EXPECT_NE(e.TrackId, -1);

    // Phase 1 again, now taking the helper choice from the settings.
    InitTagEditing(1, true);
    EXPECT_TRUE(UseTagReadHelper());
    SetUseTagReadHelper(false);
    InitTagLibLoader();
    SystemIni = nullptr;
    DataFolder = oldFolder;
}
