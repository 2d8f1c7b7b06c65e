// The zone-1 page set without a window: captions, pages and the profile's tabs stay in step through every
// operation, the current (on-air) playlist follows moves and deletions, the context-menu commands act on the
// right-clicked tab, and tracks move or copy between pages. A real main-player controller and player (no
// sound is made) stand behind it; the window side is a recording stand-in.

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/zone_handler.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/pages/profile_autosave.h"
#include "mainwindow/pages/zone_routes.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class PagesHost : public IPageSetHost
{
public:
    // Appends to all three lists, so the page set has to add views in tab order for the lists to
    // line up with the profile's tabs.
    void AddPageView(const QString &ACaption, int ATabType, TPlaylistPageFrame *AFrame) override
    {
        Captions.append(ACaption);
        Kinds.append(ATabType);
        Frames.append(AFrame);
    }
    // Removes the same index from all three lists, keeping them parallel.
    void DeletePageView(int AIndex) override
    {
        Captions.removeAt(AIndex);
        Kinds.removeAt(AIndex);
        Frames.removeAt(AIndex);
    }
    // When ACaptionMoved is true, the bar has already moved its caption while dragging; the drag
    // case does Captions.move itself before calling TabMoved. Moving the captions here as well
    // would shift them twice.
    void MovePageView(int AFrom, int ATo, bool ACaptionMoved) override
    {
        if (!ACaptionMoved)
            Captions.move(AFrom, ATo);
        Kinds.move(AFrom, ATo);
        Frames.move(AFrom, ATo);
    }
    void SetPageCaption(int AIndex, const QString &ACaption) override { Captions[AIndex] = ACaption; }
    void ShowPageView(int AIndex) override { Shown = AIndex; }
    void SetActiveTab2(int AIndex) override { Tab2 = AIndex; }
    void RepaintTabs() override { ++Repaints; }
    // Logs caption, prompt and proposed value joined by '/', e.g. "New tab/Enter name/PL3". On
    // cancel AValue keeps the proposed text and false is returned.
    bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) override
    {
        Queries << ACaption + QLatin1Char('/') + APrompt + QLatin1Char('/') + AValue;
        if (InputOk)
            AValue = InputValue;
        return InputOk;
    }
    // Logs "caption:text", which is the form kAsk and the error strings in the cases are written
    // in. Remembers the flags and returns Answer, which is IDYES unless a case changes it, so
    // confirmations go ahead by default.
    int MessageBox(const QString &AText, const QString &ACaption, int AFlags) override
    {
        Messages << ACaption + QLatin1Char(':') + AText;
        LastFlags = AFlags;
        return Answer;
    }
    // PickedFrom keeps the colour the dialog was opened with. A cancel returns false with AColor
    // untouched. OK writes ColorChoice and one fixed custom-colour entry, which the colour test
    // expects to find in the profile's CustomColors.
    bool PickColor(TColor &AColor, QStringList &ACustomColors) override
    {
        PickedFrom = AColor;
        if (!ColorOk)
            return false;
        AColor = ColorChoice;
        ACustomColors = {QStringLiteral("ColorA=123456")};
        return true;
    }
    void PageShown(int, TPlaylistPageFrame *) override { ++ShownEvents; }
    void RequestProfileAutoSave() override { ++AutoSaves; }
    void ClosePrelisten() override { ++PrelistenCloses; }
    void TracksChanged() override { ++TrackChanges; }
    void SyncColumns(TPlaylistPageFrame *ASource) override { ColumnSource = ASource; }

    QStringList Captions;
    QVector<int> Kinds;
    QVector<TPlaylistPageFrame *> Frames;
    // Last index handed to ShowPageView, or -1 before any; expectInvariant compares it with
    // ActivePage.
    int Shown = -1;
    // Last index handed to SetActiveTab2, the marked tab; expectInvariant requires it to equal
    // CurrentIdx.
    int Tab2 = -1;
    int Repaints = 0;
    QStringList Queries;
    bool InputOk = true;
    QString InputValue;
    QStringList Messages;
    int LastFlags = 0;
    int Answer = orvanta::IDYES;
    bool ColorOk = true;
    // The colour the colour test expects as tab 1's background after the first pick.
    TColor ColorChoice = 0x00FF00;
    TColor PickedFrom = 0;
    int ShownEvents = 0;
    int AutoSaves = 0;
    int PrelistenCloses = 0;
    int TrackChanges = 0;
    TPlaylistPageFrame *ColumnSource = nullptr;
};

// "PL:A" a playlist tab, "WEB:W", "CART:C"; a trailing "!" marks a playlist non-playable.
void fillTabs(TProfileStd &AProfile, const QString &ASpec)
{
    AProfile.PlaylistTabs->Clear();
    // SkipEmptyParts drops the empty parts a doubled or trailing comma would give. section(':', 1)
    // keeps everything after the first colon as the caption.
    for (const QString &part : ASpec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString kind = part.section(QLatin1Char(':'), 0, 0);
        QString caption = part.section(QLatin1Char(':'), 1);
        TPlaylistTab *t = AProfile.PlaylistTabs->Add();
        // The '!' is stripped, so "PL:A!" gives a non-playable tab captioned "A".
        t->NonPlayable = caption.endsWith(QLatin1Char('!'));
        if (t->NonPlayable)
            caption.chop(1);
        t->Caption = caption;
        // Any kind other than "PL" or "WEB" becomes a cart wall.
        t->TabType = kind == QLatin1String("PL") ? ttPlaylist : kind == QLatin1String("WEB") ? ttWebBrowser : ttCartWall;
    }
}

// Fixture that points the global Profile at its own FProfile and installs a permission check that
// logs each query and refuses the rights listed in Refused. build() makes a fresh player,
// controller and page set over the host each time.
class PlaylistPages : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The page set works through the global Profile, so it must point at FProfile before any
        // build; TearDown puts the saved pointer back.
        FSavedProfile = Profile;
        Profile = &FProfile;
        // Each ask is logged as the permission's number, plus "!" when a message was requested;
        // the menu test checks that no "!" appears. A right is granted unless it is in Refused.
        orvanta::SetPermissionCheck([this](TUACPerm P, bool AMsg) {
            PermAsks << QStringLiteral("%1%2").arg(int(P)).arg(AMsg ? QStringLiteral("!") : QString());
            return !Refused.contains(P);
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it is removed before the fixture's objects go.
        orvanta::SetPermissionCheck(nullptr);
        dropAll();
        Profile = FSavedProfile;
    }
    // The player goes first, as at the program's end: the pages may then go with the playlist on air.
    void dropAll()
    {
        // The globals are cleared before the objects they point at are destroyed. The controller
        // goes before the player it was given, and the page set goes last.
        PlaybackControl = nullptr;
        MainPlayer = nullptr;
        Control.reset();
        Player.reset();
        Set.reset();
    }
    // Builds the pages of the tabs on a new player; every playlist page holds one item named after its
    // caption.
    void build(const QString &ASpec, int ALast)
    {
        // The previous set is dropped before Host is reassigned. The fresh PagesHost puts every
        // log, counter and canned answer back to its default.
        dropAll();
        Host = PagesHost();
        Player = std::make_unique<TPlayback>(0, nullptr, [] { return StationNow(); });
        Control = std::make_unique<TPlaybackControl>();
        // The controller is given the player, and both are published through the globals
        // PlaybackControl and MainPlayer.
        Control->SetMainPlayback(Player.get());
        PlaybackControl = Control.get();
        MainPlayer = Player.get();
        fillTabs(FProfile, ASpec);
        FProfile.LastPlaylistTabIndex = ALast;
        Set = std::make_unique<TPlaylistPageSet>(Host);
        // The page set is attached before it is rebuilt from FProfile's tabs.
        Set->Attach();
        Set->Rebuild();
        // Only playlist tabs have a frame; web and cart pages give null and are skipped. Tab "B"
        // gets the item "/music/B.wav", which names() turns back into "B".
        for (int i = 0; i < Set->PageCount(); ++i)
            if (TPlaylistPageFrame *f = Set->Frame(i))
                add(f, FProfile.PlaylistTabs->Items(i)->Caption);
        // Clears what building itself produced, so a case counts only the autosave requests,
        // messages and queries of its own operation.
        Host.AutoSaves = 0;
        Host.Messages.clear();
        Host.Queries.clear();
    }
    static void add(TPlaylistPageFrame *AFrame, const QString &AName)
    {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = QStringLiteral("/music/%1.wav").arg(AName);
        AFrame->Playlist()->AddItem(std::move(it));
    }
    static QStringList names(const TPlaylistPageFrame *AFrame)
    {
        // Takes the last path segment up to its first dot, so "/music/A1.wav" gives "A1".
        QStringList out;
        for (int i = 0; i < AFrame->Playlist()->Count(); ++i)
            out << AFrame->Playlist()->GetPlaylistItem(i)->FN.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        return out;
    }
    QString captionAt(int AIndex) const
    {
        // Out-of-range indexes, including -1, give an empty caption rather than failing.
        return AIndex >= 0 && AIndex < FProfile.PlaylistTabs->Count() ? FProfile.PlaylistTabs->Items(AIndex)->Caption
                                                                      : QString();
    }
    // Caption i of the bar, page i and tab i agree; the playlist pages still hold their own playlists; the
    // marked tab is the player's current playlist.
    void expectInvariant()
    {
        const TPlaylistTabs *tabs = FProfile.PlaylistTabs;
        // The count checks are fatal, so the per-index loop below never reads past a list.
        ASSERT_EQ(Host.Captions.size(), tabs->Count());
        ASSERT_EQ(Set->PageCount(), tabs->Count());
        ASSERT_EQ(Host.Frames.size(), tabs->Count());
        for (int i = 0; i < tabs->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Host.Captions[i], tabs->Items(i)->Caption);
            EXPECT_EQ(Host.Kinds[i], tabs->Items(i)->TabType);
            EXPECT_EQ(Host.Frames[i], Set->Frame(i));
            // Exactly the playlist tabs have a playlist frame.
            EXPECT_EQ(Set->Frame(i) != nullptr, tabs->Items(i)->TabType == ttPlaylist);
            EXPECT_EQ(Set->PageFrame(i), Set->Frame(i));
        }
        EXPECT_EQ(Host.Shown, Set->ActivePage());
        EXPECT_EQ(Host.Tab2, Set->ActiveTab2());
        // The marked tab, the set's current index and the controller's current playlist index must
        // all be the same.
        EXPECT_EQ(Set->ActiveTab2(), Set->CurrentIdx());
        EXPECT_EQ(Control->CurPlaylistIdx(), Set->CurrentIdx());
        // The player's current playlist must still be alive, i.e. not freed by a deletion or
        // rebuild.
        EXPECT_TRUE(TPlaylist::AllPlaylists().contains(Player->CurrentPlaylist()));
    }

    TProfileStd FProfile;
    TProfileStd *FSavedProfile = nullptr;
    std::unique_ptr<TPlayback> Player;
    std::unique_ptr<TPlaybackControl> Control;
    PagesHost Host;
    std::unique_ptr<TPlaylistPageSet> Set;
    QList<TUACPerm> Refused;
    QStringList PermAsks;
};

// Playlists sit at indexes 0, 2 and 4, a web page at 1 and a cart wall at 3.
const QString kFive = QStringLiteral("PL:A,WEB:W,PL:B,CART:C,PL:D");
const QString kAsk = QStringLiteral("Delete tab:Are you sure?");

TEST_F(PlaylistPages, EveryOperationKeepsCaptionsPagesAndTabsInStep)
{
    // A null op checks the rebuild alone. `last` is the remembered LastPlaylistTabIndex. "current"
    // and "displayed" can differ, e.g. when the remembered tab is not playable: with "A!,B" and
    // last 0, B goes on air while A is shown.
    struct Case {
        const char *name;
        QString tabs;
        int last;
        std::function<void(PlaylistPages &)> op;
        QString captions;  // after, joined by ","
        QString current;   // caption of the current playlist's page
        QString displayed; // caption of the displayed page
        QString message;   // "" none
        int autoSaves;
    };
    const Case cases[] = {
        {"rebuild selects the remembered playlist", kFive, 2, nullptr, "A,W,B,C,D", "B", "B", "", 0},
        {"rebuild passes over a remembered web tab", kFive, 1, nullptr, "A,W,B,C,D", "A", "A", "", 0},
        {"rebuild without a playable remembered tab", QStringLiteral("PL:A!,PL:B"), 0, nullptr, "A,B", "B", "A", "", 0},
        {"add a playlist page", kFive, 2,
         [](PlaylistPages &T) {
             // Host.InputValue is the name the add dialog answers with; the new page is shown
             // while B stays current.
             T.Host.InputValue = QStringLiteral("New");
             T.Set->CmdAddPage(ttPlaylist);
         },
         "A,W,B,C,D,New", "B", "New", "", 1},
        {"add a cart page", kFive, 2,
         [](PlaylistPages &T) {
             T.Host.InputValue = QStringLiteral("Jingles");
             T.Set->CmdAddPage(ttCartWall);
         },
         "A,W,B,C,D,Jingles", "B", "Jingles", "", 1},
        {"add cancelled", kFive, 2,
         [](PlaylistPages &T) {
             // The cancelled add still expects one autosave request and no new tab.
             T.Host.InputOk = false;
             T.Set->CmdAddPage(ttPlaylist);
         },
         "A,W,B,C,D", "B", "B", "", 1},
        {"delete a page before the current", kFive, 2, [](PlaylistPages &T) { T.Set->CmdDelete(0); }, "W,B,C,D", "B",
         "B", kAsk, 1},
        {"delete the current page: the first other playlist takes over", kFive, 2,
         [](PlaylistPages &T) { T.Set->CmdDelete(2); }, "A,W,C,D", "A", "A", kAsk, 1},
        {"delete the current first page: the next one after it", kFive, 0,
         [](PlaylistPages &T) { T.Set->CmdDelete(0); }, "W,B,C,D", "B", "B", kAsk, 1},
        {"delete the current page past non-playable ones", QStringLiteral("PL:A,PL:N!,PL:B"), 0,
         [](PlaylistPages &T) { T.Set->CmdDelete(0); }, "N,B", "B", "B", kAsk, 1},
        {"delete answered No", kFive, 2,
         [](PlaylistPages &T) {
             // Answering No to the confirmation leaves every tab in place; the question is still
             // logged.
             T.Host.Answer = orvanta::IDNO;
             T.Set->CmdDelete(2);
         },
         "A,W,B,C,D", "B", "B", kAsk, 1},
        {"delete the last playlist page is refused", QStringLiteral("PL:A,CART:C"), 0,
         [](PlaylistPages &T) { T.Set->CmdDelete(0); }, "A,C", "A", "A", "Error:Can not delete last playlist page", 1},
        {"delete a cart page beside the only playlist", QStringLiteral("PL:A,CART:C"), 0,
         [](PlaylistPages &T) { T.Set->CmdDelete(1); }, "A", "A", "A", kAsk, 1},
        {"delete the on-air page when no other can play", QStringLiteral("PL:A,PL:N!"), 0,
         [](PlaylistPages &T) { T.Set->CmdDelete(0); }, "A,N", "A", "A",
         "Error:Can not delete the page of the current playlist: no other playlist page is playable", 1},
        {"delete without the right", kFive, 2,
         [](PlaylistPages &T) {
             // Without ucAddDelTabs nothing changes, and no message or autosave request appears.
             T.Refused = {ucAddDelTabs};
             T.Set->CmdDelete(2);
         },
         "A,W,B,C,D", "B", "B", "", 0},
        {"delete with no tab under the click", kFive, 2, [](PlaylistPages &T) { T.Set->CmdDelete(-1); },
         "A,W,B,C,D", "B", "B", "", 1},
        {"move the current page to the end", kFive, 2, [](PlaylistPages &T) { T.Set->TabMoved(2, 4, false); },
         "A,W,C,D,B", "B", "B", "", 1},
        {"drag a page over the current one", kFive, 2,
         [](PlaylistPages &T) {
             // After the drag, B stays current but now sits at index 1, and the dragged page A at
             // index 3 is displayed.
             T.Host.Captions.move(0, 3); // the bar moves its caption while dragging
             T.Set->TabMoved(0, 3, true);
         },
         "W,B,C,A,D", "B", "A", "", 1},
        {"move outside the tabs", kFive, 2, [](PlaylistPages &T) { T.Set->TabMoved(0, 5, false); }, "A,W,B,C,D", "B",
         "B", "", 0},
        {"rename the right-clicked tab, not the displayed", kFive, 2,
         [](PlaylistPages &T) {
             // CmdRename acts on the index it is given (0, "A") while B stays displayed.
             T.Host.InputValue = QStringLiteral("Morning");
             T.Set->CmdRename(0);
         },
         "Morning,W,B,C,D", "B", "B", "", 1},
        {"rename to nothing is accepted", kFive, 2,
         [](PlaylistPages &T) {
             // An empty answer is stored as an empty caption, which shows as the empty field in
             // "A,W,B,,D".
             T.Host.InputValue.clear();
             T.Set->CmdRename(3);
         },
         "A,W,B,,D", "B", "B", "", 1},
        {"set active playlist", kFive, 2, [](PlaylistPages &T) { T.Set->CmdSetActive(4); }, "A,W,B,C,D", "D", "B",
         "", 1},
        {"set active on a non-playable page", QStringLiteral("PL:A,PL:B!"), 0,
         [](PlaylistPages &T) { T.Set->CmdSetActive(1); }, "A,B", "A", "A", "", 1},
        {"set active on a web page", kFive, 2, [](PlaylistPages &T) { T.Set->CmdSetActive(1); }, "A,W,B,C,D", "B",
         "B", "", 1},
        {"non-playable on the current page is refused", kFive, 2,
         [](PlaylistPages &T) { T.Set->CmdNonPlayable(2, true); }, "A,W,B,C,D", "B", "B",
         "Error:Unable to set \"non-playable\" for an active playlist.", 0},
        {"playlist by caption, ignoring case", kFive, 2,
         [](PlaylistPages &T) { EXPECT_TRUE(T.Set->SetActivePlaylistByCaption(QStringLiteral("d"))); }, "A,W,B,C,D",
         "D", "B", "", 1},
        {"playlist by a caption of no playlist", kFive, 2,
         [](PlaylistPages &T) { EXPECT_FALSE(T.Set->SetActivePlaylistByCaption(QStringLiteral("W"))); },
         "A,W,B,C,D", "B", "B", "", 0},
        {"showing a web page keeps the current playlist", kFive, 2, [](PlaylistPages &T) { T.Set->TabChanged(1); },
         "A,W,B,C,D", "B", "W", "", 0},
        {"rebuild after a load", kFive, 2,
         [](PlaylistPages &T) {
             // Refills the same profile as a load would; the remembered index 0 is a cart, so the
             // only playlist, Y, becomes current.
             fillTabs(T.FProfile, QStringLiteral("CART:X,PL:Y"));
             T.FProfile.LastPlaylistTabIndex = 0;
             T.Set->Rebuild();
         },
         "X,Y", "Y", "Y", "", 0},
    };
    // Each case starts from a fresh build, so cases cannot leak state into one another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before building so a refusal set by the previous case cannot affect this build.
        Refused.clear();
        build(c.tabs, c.last);
        ASSERT_NO_FATAL_FAILURE(expectInvariant());
        // Captions as built, recorded before the op; renamed and newly added pages fail the
        // contains check and are left out of the playlist check below.
        QStringList built;
        for (int i = 0; i < FProfile.PlaylistTabs->Count(); ++i)
            built << captionAt(i);
        if (c.op)
            c.op(*this);
        ASSERT_NO_FATAL_FAILURE(expectInvariant());
        QStringList captions;
        for (int i = 0; i < FProfile.PlaylistTabs->Count(); ++i)
            captions << captionAt(i);
        EXPECT_EQ(captions.join(QLatin1Char(',')), c.captions);
        // captionAt gives "" for -1, so a case can also expect no current or displayed page.
        EXPECT_EQ(captionAt(Set->CurrentIdx()), c.current);
        EXPECT_EQ(captionAt(Set->ActivePage()), c.displayed);
        EXPECT_EQ(Host.Messages.join(QLatin1Char('|')), c.message);
        EXPECT_EQ(Host.AutoSaves, c.autoSaves);
        // Each playlist page still holds the playlist it was built with (renamed and new ones aside).
        for (int i = 0; i < Set->PageCount(); ++i)
            if (Set->Frame(i) && built.contains(captionAt(i))) {
                EXPECT_EQ(names(Set->Frame(i)).value(0), captionAt(i)) << i;
            }
    }
}

TEST_F(PlaylistPages, AddProposesKindAndTabCountAndCopiesTheColumnsOfTheCurrentList)
{
    // Three tabs, with A current because the remembered index is 0.
    build(QStringLiteral("PL:A,WEB:W,PL:B"), 0);
    Host.InputValue = QStringLiteral("x");
    Set->CmdAddPage(ttPlaylist);
    Set->CmdAddPage(ttWebBrowser);
    Set->CmdAddPage(ttCartWall);
    // The proposed name is the kind's prefix followed by the tab count before the add: 3 tabs give
    // "PL3", then 4 give "WEB4", then 5 give "CART5".
    EXPECT_EQ(Host.Queries, (QStringList{QStringLiteral("New tab/Enter name/PL3"), QStringLiteral("New tab/Enter name/WEB4"),
                                         QStringLiteral("New tab/Enter name/CART5")}));
    // The columns are copied from A's frame, the current playlist's page.
    EXPECT_EQ(Host.ColumnSource, Set->Frame(0));
    // The first added tab, at index 3, gets no file name.
    EXPECT_TRUE(FProfile.PlaylistTabs->Items(3)->FileName.isEmpty());
}

TEST_F(PlaylistPages, DeletingTheOnAirPageClearsItsTrackAndFreesItOnlyWhenThePlayerLeftIt)
{
    build(kFive, 2);
    TPlaylist *onAir = Set->Frame(2)->Playlist();
    // B is on air with its first item as current track; the queue holds one item from B and one
    // from A.
    onAir->SetCurrentTrack(onAir->GetPlaylistItem(0));
    TPlaylist *a = Set->Frame(0)->Playlist();
    Player->PlaybackQueue()->Add(onAir, onAir->GetPlaylistItem(0));
    Player->PlaybackQueue()->Add(a, a->GetPlaylistItem(0));
    // Deleting B hands the air to A, drops B's queue entry and keeps A's, and closes the prelisten
    // once.
    Set->CmdDelete(2);
    EXPECT_FALSE(TPlaylist::AllPlaylists().contains(onAir));
    EXPECT_EQ(Player->CurrentPlaylist(), a);
    ASSERT_EQ(Player->PlaybackQueue()->Count(), 1);
    EXPECT_EQ(Player->PlaybackQueue()->GetItem(0).Playlist, a);
    EXPECT_EQ(Host.PrelistenCloses, 1);
    EXPECT_EQ(Host.Messages, QStringList{QStringLiteral("Delete tab:Are you sure?")});
    // The confirmation is a Yes/No question.
    EXPECT_EQ(Host.LastFlags, orvanta::MB_YESNO | orvanta::MB_ICONQUESTION);

    // A load frees every page at once: the playlist on air lives until the player has another.
    Set->Clear();
    EXPECT_TRUE(TPlaylist::AllPlaylists().contains(a));
    Set->Rebuild();
    EXPECT_FALSE(TPlaylist::AllPlaylists().contains(a));
    EXPECT_EQ(Player->CurrentPlaylist(), Set->Frame(0)->Playlist());
}

TEST_F(PlaylistPages, MenuFollowsTheRightClickedTab)
{
    build(kFive, 2);
    // Tab 0 is made non-playable and tab 4 gets QueueMode, so the menu states of those two tabs
    // differ from B's.
    FProfile.PlaylistTabs->Items(0)->NonPlayable = true;
    FProfile.PlaylistTabs->Items(4)->QueueMode = true;
    struct Case {
        int acted;
        bool cartRight;
        // NonPlayable visible/checked, SetActive visible/enabled, DelPlayed visible/checked, cart items, one cart
        QString expect;
    };
    // Tab 2 is current, so SetActive shows but is disabled there; tab 4 shows DP checked. Web tab
    // 1, cart tab 3 and the out-of-range indexes -1 and 5 show only the cart part, which is shown
    // just for the cart tab and is enabled according to ucCartWall.
    const Case cases[] = {
        {0, true, "NP+ SA+ DP- cart:on,hidden"},  {2, true, "NP- SA- DP- cart:on,hidden"},
        {4, false, "NP- SA+ DP+ cart:off,hidden"}, {1, true, "cart:on,hidden"},
        {3, true, "cart:on,shown"},                {3, false, "cart:off,shown"},
        {-1, true, "cart:on,hidden"},              {5, true, "cart:on,hidden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.acted);
        // The cart items' enabled state follows the ucCartWall right, refused here when cartRight
        // is false.
        Refused = c.cartRight ? QList<TUACPerm>{} : QList<TUACPerm>{ucCartWall};
        const TTabMenuState s = Set->MenuState(c.acted);
        QStringList parts;
        if (s.NonPlayableVisible)
            parts << QStringLiteral("NP%1").arg(s.NonPlayableChecked ? '+' : '-');
        if (s.SetActiveVisible)
            parts << QStringLiteral("SA%1").arg(s.SetActiveEnabled ? '+' : '-');
        if (s.DelPlayedVisible)
            parts << QStringLiteral("DP%1").arg(s.DelPlayedChecked ? '+' : '-');
        // The cart items and the one-cart entry are always shown or hidden together.
        EXPECT_EQ(s.CartItemsVisible, s.OneCartVisible);
        parts << QStringLiteral("cart:%1,%2")
                     .arg(s.CartItemsEnabled ? QStringLiteral("on") : QStringLiteral("off"),
                          s.CartItemsVisible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        EXPECT_EQ(parts.join(QLatin1Char(' ')), c.expect);
    }
    // The rights of the menu are asked without a message.
    EXPECT_FALSE(PermAsks.join(QString()).contains(QLatin1Char('!')));
}

TEST_F(PlaylistPages, PerTabSwitchesColoursAndQueueMode)
{
    build(kFive, 2);
    // Tab 4 (D) becomes non-playable and is drawn italic; the current tab B is not.
    Set->CmdNonPlayable(4, true);
    EXPECT_TRUE(FProfile.PlaylistTabs->Items(4)->NonPlayable);
    EXPECT_TRUE(Set->TabItalic(4));
    EXPECT_FALSE(Set->TabItalic(2));
    // Setting a non-playable page active is ignored, so B at index 2 stays current.
    Set->CmdSetActive(4);
    EXPECT_EQ(Set->CurrentIdx(), 2);
    Set->CmdNonPlayable(4, false);
    EXPECT_FALSE(Set->TabItalic(4));
    // The switch does nothing on the cart tab, whose NonPlayable stays false.
    Set->CmdNonPlayable(3, true); // a cart tab has no such switch
    EXPECT_FALSE(FProfile.PlaylistTabs->Items(3)->NonPlayable);

    Set->CmdQueueMode(4, true);
    EXPECT_TRUE(Set->Frame(4)->Playlist()->QueueMode());
    EXPECT_FALSE(Set->Frame(2)->Playlist()->QueueMode());
    // Turning queue mode off needs ucEditPlaylist; refused, tab 4 keeps it on.
    Refused = {ucEditPlaylist};
    Set->CmdQueueMode(4, false);
    EXPECT_TRUE(Set->Frame(4)->Playlist()->QueueMode());
    Refused.clear();

    const int saves = Host.AutoSaves;
    // The picked background 0x00FF00 goes to tab 1, and the dialog's custom colours are stored in
    // the profile.
    Set->CmdPickColor(1, false);
    EXPECT_EQ(Set->TabBgColor(1), TColor(0x00FF00));
    EXPECT_EQ(FProfile.CustomColors, QStringList{QStringLiteral("ColorA=123456")});
    Host.ColorChoice = 0x0000FF;
    Set->CmdPickColor(1, true);
    // Tab 1 had no font colour yet, so the font dialog opened from clNone.
    EXPECT_EQ(Host.PickedFrom, clNone);
    EXPECT_EQ(Set->TabFontColor(1), TColor(0x0000FF));
    Host.ColorOk = false;
    // A cancelled pick keeps the earlier background.
    Set->CmdPickColor(1, false);
    EXPECT_EQ(Set->TabBgColor(1), TColor(0x00FF00));
    // Resetting the background leaves the font colour as it was.
    Set->CmdResetColor(1, false);
    EXPECT_EQ(Set->TabBgColor(1), clNone);
    EXPECT_EQ(Set->TabFontColor(1), TColor(0x0000FF));
    // An index beyond the tabs reads as clNone.
    EXPECT_EQ(Set->TabBgColor(9), clNone);
    // Colours are saved with the next save, not asked for one.
    EXPECT_EQ(Host.AutoSaves, saves);
}

TEST_F(PlaylistPages, MoveAndCopyTracksBetweenPages)
{
    // Page 0 holds A, A1, A2 and page 4 holds D. selected lists rows in click order, and an empty
    // target_ skips the target check.
    struct Case {
        const char *name;
        int displayed;
        QVector<int> selected;
        int target;
        bool copy;
        bool editRight;
        QString source; // names left on the displayed page
        QString target_; // names on the target page (or "" for none checked)
    };
    // Selecting rows 2 then 0 appends A2 then A, so the copy keeps click order rather than row
    // order. A move also removes both from the source, leaving A1. A target equal to the displayed
    // page, a web page or an index outside the tabs changes nothing. Without ucEditPlaylist a move
    // is refused but a copy still goes through.
    const Case cases[] = {
        {"copy appends clones in selection order", 0, {2, 0}, 4, true, true, "A,A1,A2", "D,A2,A"},
        {"move takes them from the source", 0, {2, 0}, 4, false, true, "A1", "D,A2,A"},
        {"nothing selected", 0, {}, 4, false, true, "A,A1,A2", "D"},
        {"target is the displayed page", 0, {1}, 0, false, true, "A,A1,A2", ""},
        {"target is a web page", 0, {1}, 1, false, true, "A,A1,A2", ""},
        {"target outside the tabs", 0, {1}, 7, true, true, "A,A1,A2", ""},
        {"move refused changes neither page", 0, {1}, 2, false, false, "A,A1,A2", "B"},
        {"copy needs no edit right", 0, {1}, 2, true, false, "A,A1,A2", "B,A1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(kFive, 2);
        add(Set->Frame(0), QStringLiteral("A1"));
        add(Set->Frame(0), QStringLiteral("A2"));
        Set->SetActivePage(c.displayed);
        // The first selected row is passed as the focused row, or -1 when nothing is selected.
        Set->Frame(c.displayed)->SetSelection(c.selected, c.selected.value(0, -1));
        Refused = c.editRight ? QList<TUACPerm>{} : QList<TUACPerm>{ucEditPlaylist};
        Set->MoveOrCopySelection(c.target, c.copy);
        EXPECT_EQ(names(Set->Frame(c.displayed)).join(QLatin1Char(',')), c.source);
        if (!c.target_.isEmpty()) {
            EXPECT_EQ(names(Set->Frame(c.target)).join(QLatin1Char(',')), c.target_);
        }
        expectInvariant();
        Refused.clear();
    }
    // The submenus list every other playlist page, never the page itself nor web or cart pages.
    build(kFive, 2);
    Set->SetActivePage(2);
    QStringList targets;
    for (const TPageTarget &t : Set->MoveTargets())
        targets << QStringLiteral("%1=%2").arg(t.Caption).arg(t.Index);
    // From page 2 the targets are the other playlist pages, A at 0 and D at 4; web and cart pages
    // are left out.
    EXPECT_EQ(targets, (QStringList{QStringLiteral("A=0"), QStringLiteral("D=4")}));
    Set->SetActivePage(3);
    // A cart page as the displayed page offers no targets.
    EXPECT_TRUE(Set->MoveTargets().isEmpty());
}

TEST_F(PlaylistPages, MoveUnderThePlayingTrack)
{
    struct Case {
        const char *name;
        int displayed;
        QVector<int> selected;
        int currentRow; // current track of B (-1 none)
        QString displayedAfter;
        QString currentAfter;
    };
    // B holds B,B1,B2,B3 and is on air; A holds A,A1.
    const Case cases[] = {
        {"from another page, only the first selected", 0, {1, 0}, 1, "A", "B,B1,A1,B2,B3"},
        {"inside the current page from below", 2, {3}, 0, "B,B3,B1,B2", "B,B3,B1,B2"},
        {"inside the current page from above", 2, {0}, 2, "B1,B2,B,B3", "B1,B2,B,B3"},
        {"the current track itself", 2, {1}, 1, "B,B1,B2,B3", "B,B1,B2,B3"},
        {"no current track", 0, {0}, -1, "A,A1", "B,B1,B2,B3"},
        {"nothing selected", 0, {}, 1, "A,A1", "B,B1,B2,B3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(kFive, 2);
        add(Set->Frame(0), QStringLiteral("A1"));
        for (const char *n : {"B1", "B2", "B3"})
            add(Set->Frame(2), QLatin1String(n));
        TPlaylist *b = Set->Frame(2)->Playlist();
        // A currentRow of -1 leaves B with no current track.
        b->SetCurrentTrack(c.currentRow >= 0 ? b->GetPlaylistItem(c.currentRow) : nullptr);
        Set->SetActivePage(c.displayed);
        Set->Frame(c.displayed)->SetSelection(c.selected, c.selected.value(0, -1));
        Set->MoveUnderPlaying();
        EXPECT_EQ(names(Set->Frame(c.displayed)).join(QLatin1Char(',')), c.displayedAfter);
        EXPECT_EQ(names(Set->Frame(2)).join(QLatin1Char(',')), c.currentAfter);
    }
}

TEST_F(PlaylistPages, DeleteSelectedKeepsAnUndoPointAndNeedsTheEditRight)
{
    build(QStringLiteral("PL:A"), 0);
    TPlaylistPageFrame *f = Set->Frame(0);
    add(f, QStringLiteral("A1"));
    add(f, QStringLiteral("A2"));
    // Row 2 is listed twice and is also the focus; refused first, nothing is deleted.
    f->SetSelection({2, 0, 2}, 2);
    Refused = {ucEditPlaylist};
    EXPECT_FALSE(f->DeleteSelected());
    EXPECT_EQ(names(f).join(QLatin1Char(',')), QStringLiteral("A,A1,A2"));
    Refused.clear();
    // With the right granted, rows 0 and 2 go once each, leaving A1, and the selection is emptied.
    EXPECT_TRUE(f->DeleteSelected());
    EXPECT_EQ(names(f).join(QLatin1Char(',')), QStringLiteral("A1"));
    EXPECT_TRUE(f->SelectedRows().isEmpty());
    // A single undo brings back both rows, so the deletion was one undo step.
    f->Playlist()->Undo();
    EXPECT_EQ(names(f).join(QLatin1Char(',')), QStringLiteral("A,A1,A2"));
    // Rows beyond the playlist are never handed out.
    f->SetSelection({1, 5}, 5);
    EXPECT_EQ(f->SelectedRows(), QVector<int>{1});
    EXPECT_EQ(f->FocusedRow(), -1);
}

TEST_F(PlaylistPages, SavedPageKeepsItsTitlesAndTheStateOfItsItems)
{
    build(QStringLiteral("PL:A"), 0);
    TPlaylistPageFrame *f = Set->Frame(0);
    TPlaylistItem *item = f->Playlist()->GetPlaylistItem(0);
    // The broadcast title is padded with spaces and differs from the tag title, so the saved file
    // shows which one is written and that it is trimmed.
    item->BroadcastTitle = QStringLiteral(" On air ");
    item->T.Title = QStringLiteral("tag title");
    item->Played = true;
    item->Mix = 1500;
    const QString file = orvanta::test::makeScratchDir(QStringLiteral("page_save")) + QStringLiteral("/page_0.m3u");
    ASSERT_TRUE(f->SavePlaylist(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The EXTINF line carries the trimmed broadcast title "On air", not the tag title; the played
    // flag and mix do not appear in these bytes.
    EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:0,On air\r\n/music/A.wav\r\n"));
    TPlaylist back;
    TPlaylistAddParams a;
    // These load flags are needed to read back the played flag and the mix of 1500.
    a.LoadFlags = lfLoadScheduled | lfLoadPlayed;
    ASSERT_EQ(back.InsertTracks(file, a), 1);
    EXPECT_TRUE(back.GetPlaylistItem(0)->Played);
    EXPECT_EQ(back.GetPlaylistItem(0)->Mix, 1500);
    // The path runs through a directory that does not exist, and the save reports false.
    EXPECT_FALSE(f->SavePlaylist(file + QStringLiteral(".missing/x.m3u")));
}

class FakeZoneHandler : public IZoneHandler
{
public:
    void UpdateTabVars(int AZone) override { Calls << QStringLiteral("zone%1").arg(AZone); }
    void CmdAddTab(int ATabType) override { Calls << QStringLiteral("add%1").arg(ATabType); }
    void CmdRename() override { Calls << QStringLiteral("rename"); }
    void CmdDelete() override { Calls << QStringLiteral("delete"); }
    void CmdResetBgColor() override { Calls << QStringLiteral("resetbg"); }
    void CmdSetBgColor() override { Calls << QStringLiteral("setbg"); }
    void CmdResetFontColor() override { Calls << QStringLiteral("resetfont"); }
    void CmdSetFontColor() override { Calls << QStringLiteral("setfont"); }
    void CmdGridResize() override { Calls << QStringLiteral("grid"); }
    void CmdOneCartAtTime(bool AOn) override { Calls << QStringLiteral("onecart%1").arg(AOn); }
    void CmdLoad() override { Calls << QStringLiteral("load"); }
    void CmdSave() override { Calls << QStringLiteral("save"); }
    void CmdHotKeyModifier(int AModifier) override { Calls << QStringLiteral("hotkey%1").arg(AModifier); }
    void MoveTab(int AZone, int AFrom, int ATo) override { Calls << QStringLiteral("move%1:%2>%3").arg(AZone).arg(AFrom).arg(ATo); }
    QStringList Calls;
};

TEST(ZoneRoutes, CommandsReachTheHandlerWithTheirSave)
{
    struct Case {
        TZoneCommand command;
        int arg;
        QString calls;
    };
    // Every command first updates the tab variables of zone 1. AddTab, Rename, Delete and
    // GridResize are followed by an autosave request, and Delete is also preceded by closing the
    // prelisten. The argument reaches AddTab, OneCartAtTime and HotKeyModifier.
    const Case cases[] = {
        {TZoneCommand::AddTab, 6, "zone1 add6 SAVE"},
        {TZoneCommand::Rename, 0, "zone1 rename SAVE"},
        {TZoneCommand::Delete, 0, "zone1 PRELISTEN delete SAVE"},
        {TZoneCommand::ResetBgColor, 0, "zone1 resetbg"},
        {TZoneCommand::SetBgColor, 0, "zone1 setbg"},
        {TZoneCommand::ResetFontColor, 0, "zone1 resetfont"},
        {TZoneCommand::SetFontColor, 0, "zone1 setfont"},
        {TZoneCommand::GridResize, 0, "zone1 grid SAVE"},
        {TZoneCommand::OneCartAtTime, 1, "zone1 onecart1"},
        {TZoneCommand::Load, 0, "zone1 load"},
        {TZoneCommand::Save, 0, "zone1 save"},
        {TZoneCommand::HotKeyModifier, 3, "zone1 hotkey3"},
    };
    for (const Case &c : cases) {
        FakeZoneHandler h;
        TZoneRouteHooks hooks;
        hooks.RequestProfileAutoSave = [&] { h.Calls << QStringLiteral("SAVE"); };
        hooks.ClosePrelisten = [&] { h.Calls << QStringLiteral("PRELISTEN"); };
        RouteZoneCommand(&h, 1, c.command, c.arg, hooks);
        EXPECT_EQ(h.Calls.join(QLatin1Char(' ')), c.calls);
    }
    FakeZoneHandler h;
    int saves = 0;
    TZoneRouteHooks hooks;
    hooks.RequestProfileAutoSave = [&] { ++saves; };
    // A tab move goes straight to MoveTab, with no zone update before it, and requests one save.
    RouteZoneTabMove(&h, 2, 0, 3, hooks);
    EXPECT_EQ(h.Calls, QStringList{QStringLiteral("move2:0>3")});
    EXPECT_EQ(saves, 1);
    // A null handler gets nothing routed, and no save is requested.
    RouteZoneCommand(nullptr, 0, TZoneCommand::Delete, 0, hooks); // no zone frames yet
    EXPECT_EQ(saves, 1);
}

TEST(ProfileAutoSave, ABurstOfRequestsGivesOneSaveAfterTheFirst)
{
    TProfileStd profile;
    TProfileStd *saved = Profile;
    // TProfileAutoSave is tried on a local profile; the global pointer is restored at the end.
    Profile = &profile;
    QTimer timer;
    // With a 300 ms interval, a save about 300 ms after the first request shows that the second
    // request at 200 ms did not restart the timer, which would have put the save near 500 ms.
    timer.setInterval(300);
    QElapsedTimer clock;
    QList<qint64> saves;
    TProfileAutoSave autoSave(&timer, [&] { saves << clock.elapsed(); });
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // With AutoSavePrf off, the same burst produces no save at all.
        profile.AutoSavePrf = on;
        saves.clear();
        clock.start();
        autoSave.Request();
        orvanta::test::settleFor(200);
        autoSave.Request(); // does not restart the timer
        orvanta::test::settleFor(600);
        if (on) {
            ASSERT_EQ(saves.size(), 1);
            EXPECT_GE(saves[0], 270); // a coarse timer may fire up to 5% early
            EXPECT_LT(saves[0], 480);
        } else {
            EXPECT_TRUE(saves.isEmpty());
        }
    }
    // A request cancelled straight away gives no save within 450 ms, even though AutoSavePrf is
    // switched on after the cancel.
    autoSave.Request();
    autoSave.Cancel();
    profile.AutoSavePrf = true;
    saves.clear();
    orvanta::test::settleFor(450);
    EXPECT_TRUE(saves.isEmpty());
    Profile = saved;
}

} // namespace
