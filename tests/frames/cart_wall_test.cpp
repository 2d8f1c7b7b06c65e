// A cart-wall tab's logic on a ":decode" main player that the test pulls: the programme's level while carts
// play (on rendered samples) and on every path that ends a cart, command carts, date placeholders, drops.

#include "frames/cart/cart_machine.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "cart_fixture.h"
#include "engine_test_util.h"
#include "platform/soundlib/soundlib.h"
#include "player/cart/cart_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/ov_overlay_list.h"
#include "services/remote/uac.h"
#include "qstring_print.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using playertest::spin;
using playertest::toneFile;

namespace {

class CartWallTab : public carttest::CartFixture
{
protected:
    CartWallTab() : CartFixture(QStringLiteral("cartwalltab")) {}
    void SetUp() override
    {
        CartFixture::SetUp();
        Machine = std::make_unique<orvanta::TCartMachine>();
    }
    void TearDown() override
    {
        Machine.reset();
        CartFixture::TearDown();
    }
    TCartPanel &wall() const { return *Machine->CP(); }
    void setCart(int AIdx, const QString &AFN, const QString &ATitle)
    {
        TCartItem2 *it = wall().Items()->Items(AIdx);
        it->SetFN(AFN);
        it->SetTitle(ATitle);
    }
    // The programme's level on the mix, relative to full.
    double programme() { return tail(enginetest::pump(Mixer, 8820, 441), 440) / 0.25; }

    std::unique_ptr<orvanta::TCartMachine> Machine;
};

} // namespace

// Two carts at CPPlaylistVol 30 hold the programme at 30 % until the second stops; then it slides back.
// Every other way a cart ends gives the level back too: Clear, a file set to empty, the wall rebuilt, and a
// cart whose engine does not start never takes it. The log holds one line per start.
TEST_F(CartWallTab, TheProgrammeDucksWhileCartsPlayAndAlwaysComesBack)
{
    playMain();
    ASSERT_NEAR(programme(), 1.0, 0.05);
    setCart(0, toneFile(QStringLiteral("cart1000"), 1000, 30), QStringLiteral("One"));
    setCart(1, toneFile(QStringLiteral("cart2000"), 2000, 30), QStringLiteral("Two"));
    wall().Items()->Items(0)->SetVolume(50);

    wall().Button(0)->MouseUp(Qt::LeftButton);
    wall().Button(1)->MouseUp(Qt::LeftButton);
    EXPECT_EQ(OverlayList().GetPlaylistVolume(nullptr), 30);
    ASSERT_TRUE(waitVolume(30));
    auto s = renderLive(300);
    EXPECT_NEAR(tail(s, 440) / 0.25, 0.30, 0.03);
    EXPECT_NEAR(tail(s, 1000), 0.125, 0.02) << "the cart at its own volume";
    EXPECT_NEAR(tail(s, 2000), 0.25, 0.02);

    wall().Button(0)->MouseUp(Qt::LeftButton);
    s = renderLive(400);
    EXPECT_NEAR(Main->StreamVolume(), 30, 0.5);
    EXPECT_NEAR(tail(s, 440) / 0.25, 0.30, 0.03) << "the second cart still holds the programme down";
    EXPECT_LT(tail(s, 1000), 0.005);

    wall().Button(1)->MouseUp(Qt::LeftButton);
    ASSERT_TRUE(waitVolume(100));
    EXPECT_NEAR(programme(), 1.0, 0.05);
    EXPECT_EQ(OverlayList().Count(), 0);
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Cart: ")),
              (QStringList{QStringLiteral("0:Cart: One (%1)").arg(wall().Items()->Items(0)->FN()),
                           QStringLiteral("0:Cart: Two (%1)").arg(wall().Items()->Items(1)->FN())}));

    const struct {
        const char *Name;
        std::function<void()> End;
    } ends[] = {
        {"Clear", [this] { Machine->ClearActive(); }},
        {"file set to empty", [this] { wall().Items()->Items(wall().ActiveCellIdx())->SetFN(QString()); }},
        {"wall rebuilt", [this] { wall().SetSize(5, 5); }},
    };
    for (const auto &e : ends) {
        SCOPED_TRACE(e.Name);
        setCart(3, toneFile(QStringLiteral("cart3000"), 3000, 30), QStringLiteral("Three"));
        wall().Items()->Items(3)->SetColor(0x123456);
        wall().Items()->Items(3)->SetVolume(70);
        wall().Button(3)->MouseUp(Qt::LeftButton);
        ASSERT_TRUE(waitVolume(30));
        EXPECT_NEAR(programme(), 0.30, 0.03);
        e.End();
        ASSERT_TRUE(waitVolume(100));
        EXPECT_NEAR(programme(), 1.0, 0.05);
        EXPECT_EQ(OverlayList().Count(), 0);
        EXPECT_EQ(wall().Button(3)->State(), cbsDisabled);
        if (std::string(e.Name) == "Clear") {
            EXPECT_EQ(wall().Items()->Items(3)->TCartItem::GetColor(), 0x123456);
            EXPECT_EQ(wall().Items()->Items(3)->Volume(), 70);
            EXPECT_EQ(wall().Items()->Items(3)->Title(), QString());
        }
    }

    // A file that cannot be played: the panel's error, no entry, the cell back to normal.
    setCart(4, FEnv.Dir + QStringLiteral("missing.wav"), QStringLiteral("Missing"));
    wall().Button(4)->MouseUp(Qt::LeftButton);
    EXPECT_EQ(OverlayList().Count(), 0);
    EXPECT_TRUE(wall().Button(4)->NotFoundVisible);
    renderLive(150);
    EXPECT_EQ(wall().Button(4)->State(), cbsNormal);
    EXPECT_NEAR(Main->StreamVolume(), 100, 0.5);
}

// Empty cells take the disabled colour for the profile's window colour: dark on a dark window.
TEST_F(CartWallTab, DisabledCellsFollowTheWindowColour)
{
    for (const auto &[window, disabled] : {std::pair{0x202020u, 0x625A4B}, std::pair{0xE1E1E1u, 0xD7FCFF}}) {
        Profile->WindowColor = TColor(window);
        wall().SetSize(2, 1);
        EXPECT_EQ(wall().Button(0)->Color, TColor(disabled));
    }
}

// Names dropped on the wall: existing files, the playable files of a folder (asked first), nothing else.
TEST_F(CartWallTab, DropsFillCellsFromTheTarget)
{
    const QString dir = FEnv.Dir + QStringLiteral("drops/");
    QDir().mkpath(dir + QStringLiteral("folder/sub"));
    const QString a = toneFile(QStringLiteral("drop_a.wav"), 500, 0.5);
    const QString b = toneFile(QStringLiteral("drop_b.wav"), 500, 0.25);
    const QString c = toneFile(QStringLiteral("drop_c.wav"), 500, 0.25);
    ASSERT_TRUE(QFile::exists(a)) << qPrintable(a);
    QFile::copy(a, dir + QStringLiteral("folder/one.wav"));
    QFile::copy(b, dir + QStringLiteral("folder/two.wav"));
    QFile::copy(c, dir + QStringLiteral("folder/sub/deep.wav"));
    QFile text(dir + QStringLiteral("folder/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    text.close();

    const auto fns = [this] {
        QStringList f;
        for (int i = 0; i < wall().Items()->Count(); ++i)
            f << QFileInfo(wall().Items()->Items(i)->FN()).fileName();
        return f;
    };
    const QString e;
    // One file: nothing asked.
    Machine->DropFiles(2, {a});
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_EQ(wall().Items()->Items(2)->Title(), QStringLiteral("drop_a"));
    EXPECT_NEAR(wall().Items()->Items(2)->Len(), 500, 5);
    EXPECT_EQ(wall().Button(2)->State(), cbsNormal);

    // Three files on cell 24 of 5 x 5: 24 and 25 after "Yes", the third falls off the wall.
    Machine->DropFiles(23, {b, c, a});
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Add multiple files?")});
    EXPECT_EQ(fns().mid(23), (QStringList{QStringLiteral("drop_b.wav"), QStringLiteral("drop_c.wav")}));

    // "No" changes nothing; a folder asks even alone; a missing name and a web address are skipped.
    wall().SetSize(5, 5);
    Boxes.Answer = orvanta::IDNO;
    Machine->DropFiles(0, {dir + QStringLiteral("folder")});
    EXPECT_EQ(Boxes.Texts.size(), 2);
    EXPECT_EQ(fns(), QStringList(25, e));
    Boxes.Answer = orvanta::IDYES;
    Machine->DropFiles(0, {dir + QStringLiteral("folder"), dir + QStringLiteral("gone.wav"),
                           QStringLiteral("http://example.org/x.wav"), c});
    // The folder's files in the order of its listing, then the next name.
    QStringList folder = fns().mid(0, 2);
    folder.sort();
    EXPECT_EQ(folder, (QStringList{QStringLiteral("one.wav"), QStringLiteral("two.wav")}));
    EXPECT_EQ(fns().mid(2, 2), (QStringList{QStringLiteral("drop_c.wav"), e}));

    // Without the right to change the wall nothing happens.
    orvanta::SetPermissionCheck([](TUACPerm ACap, bool) { return ACap != ucCartWall; });
    Machine->DropFiles(10, {a});
    orvanta::SetPermissionCheck(nullptr);
    EXPECT_EQ(wall().Items()->Items(10)->FN(), QString());
}

namespace {

// The data module's own main player: command carts reach the command executor through it.
class CommandCarts : public playertest::PlayerFixture
{
};

} // namespace

// "stop" runs through the command executor, writes the log line and takes no level; "STOPALL" stops only
// the carts of its own wall; a date placeholder plays the expanded name.
TEST_F(CommandCarts, CommandsStopAllAndDatePlaceholders)
{
    playertest::Frame frame;
    playertest::Pages pages;
    auto dm = build(frame, pages);
    addTracks(frame, {toneFile(QStringLiteral("prog"), 440, 60)});
    frame.SelectOnly(0);
    frame.SetCurrentTrack();
    MainPlayer->Play(0, true);
    ASSERT_EQ(MainPlayer->PlaybackState(), psPlay);
    Profile->CPFadeOut = 0;
    {
        orvanta::TCartMachine wallA, wallB;
        TCartPanel &a = *wallA.CP();
        TCartPanel &b = *wallB.CP();
        const QString dated = FEnv.Dir + QStringLiteral("news_?yyyy.wav");
        const QString expanded = ExpandDateMacros(dated, false, false);
        ASSERT_NE(expanded, dated);
        ASSERT_TRUE(QFile::copy(toneFile(QStringLiteral("news"), 700, 30), expanded));
        const QString tone = toneFile(QStringLiteral("bed"), 900, 30);
        const auto set = [](TCartPanel &P, int AIdx, const QString &AFN, const QString &ATitle) {
            P.Items()->Items(AIdx)->SetFN(AFN);
            P.Items()->Items(AIdx)->SetTitle(ATitle);
        };
        set(a, 0, dated, QStringLiteral("News"));
        set(a, 1, tone, QStringLiteral("Bed"));
        set(a, 2, QStringLiteral("STOPALL"), QStringLiteral("All"));
        set(b, 0, tone, QStringLiteral("Other bed"));
        set(a, 3, QStringLiteral("stop"), QStringLiteral("Halt"));

        a.Button(0)->MouseUp(Qt::LeftButton);
        ASSERT_TRUE(a.Button(0)->Playing());
        a.Button(1)->MouseUp(Qt::LeftButton);
        b.Button(0)->MouseUp(Qt::LeftButton);
        ASSERT_TRUE(b.Button(0)->Playing());
        a.Button(2)->MouseUp(Qt::LeftButton);
        EXPECT_EQ(a.Button(0)->State(), cbsNormal);
        EXPECT_EQ(a.Button(1)->State(), cbsNormal);
        EXPECT_EQ(b.Button(0)->State(), cbsActive) << "another wall plays on";
        spin(120);
        EXPECT_EQ(a.Button(2)->State(), cbsNormal);
        b.Button(0)->MouseUp(Qt::LeftButton);
        EXPECT_EQ(OverlayList().Count(), 0);

        a.Button(3)->MouseUp(Qt::LeftButton);
        EXPECT_EQ(OverlayList().Count(), 0) << "a command takes no level";
        for (int i = 0; i < 150 && MainPlayer->PlaybackState() == psPlay; ++i)
            spin(20);
        EXPECT_NE(MainPlayer->PlaybackState(), psPlay) << "the command ran";
        EXPECT_EQ(a.Button(3)->State(), cbsNormal);
        EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Cart: ")).value(4), QStringLiteral("0:Cart: Halt (stop)"));
        EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Cart: ")).value(0), QStringLiteral("0:Cart: News (%1)").arg(dated));
    }
    teardown(dm, frame);
}
