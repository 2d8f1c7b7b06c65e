#include "player/cart/cart_panel.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "engine_test_util.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/secondary_env.h"
#include "player_env.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QFile>

#include <utility>

#include <gtest/gtest.h>

using enginetest::toneLevel;
using playertest::toneFile;

namespace {

// Fills every cell with a recognisable item: title "T<i>", length i, volume i % 100.
void fillPanel(TCartPanel &P)
{
    for (int i = 0; i < P.Items()->Count(); ++i) {
        TCartItem2 *it = P.Items()->Items(i);
        it->SetFN(QStringLiteral("/m/%1.mp3").arg(i));
        it->SetTitle(QStringLiteral("T%1").arg(i));
        it->SetLen(i);
        it->SetVolume(i % 100);
    }
}

QStringList titles(const TCartPanel &P)
{
    QStringList t;
    for (int i = 0; i < P.Items()->Count(); ++i)
        t << P.Items()->Items(i)->Title();
    return t;
}

TCartPanel *newPanel(std::vector<std::unique_ptr<TCartPanel>> &AKeep, int ACols, int ARows)
{
    AKeep.push_back(std::make_unique<TCartPanel>());
    TCartPanel *p = AKeep.back().get();
    p->HandleNeeded();
    p->SetSize(ACols, ARows);
    return p;
}

class CartWall : public ::testing::Test
{
protected:
    playertest::Env FEnv{QStringLiteral("cartwall")};
    std::vector<std::unique_ptr<TCartPanel>> Panels;
};

} // namespace

// Resizing keeps every item at its row and column: columns and rows added stay empty, dropped ones are lost.
TEST_F(CartWall, ResizeGridKeepsItemsByPosition)
{
    struct Case
    {
        int cols, rows, newCols, newRows;
        QStringList expected; // titles after the resize, "" for an empty cell
    };
    const QString e;
    const Case cases[] = {
        {3, 2, 4, 2, {"T0", "T1", "T2", e, "T3", "T4", "T5", e}},
        {5, 2, 3, 2, {"T0", "T1", "T2", "T5", "T6", "T7"}},
        {2, 3, 2, 2, {"T0", "T1", "T2", "T3"}},
        {2, 2, 3, 3, {"T0", "T1", e, "T2", "T3", e, e, e, e}},
    };
    for (const Case &c : cases) {
        TCartPanel *p = newPanel(Panels, c.cols, c.rows);
        fillPanel(*p);
        p->ResizeGrid(c.newCols, c.newRows);
        EXPECT_EQ(p->ColCount(), c.newCols);
        EXPECT_EQ(p->RowCount(), c.newRows);
        EXPECT_EQ(titles(*p), c.expected) << c.cols << "x" << c.rows << " -> " << c.newCols << "x" << c.newRows;
        EXPECT_EQ(p->ButtonCount(), c.newCols * c.newRows);
        EXPECT_EQ(p->Button(0)->State(), cbsNormal);
        if (c.expected.contains(e)) {
            EXPECT_EQ(p->Button(int(c.expected.indexOf(e)))->State(), cbsDisabled);
        }
    }
}

// A wall saved at 4 x 6 and loaded into a 5 x 5 panel turns it into 4 x 6 with all 24 items; a file without a
// cart set is refused with a clear message and leaves the panel as it was.
TEST_F(CartWall, SavedWallLoadsWithItsOwnSize)
{
    TCartPanel *src = newPanel(Panels, 4, 6);
    fillPanel(*src);
    src->Items()->Items(5)->SetLoop(true);
    src->Items()->Items(7)->SetColor(0x123456);
    src->Items()->Items(7)->SetFontColor(0x00FF00);
    const QString fn = orvanta::test::makeScratchDir(QStringLiteral("cart")) + QStringLiteral("/wall.cart");
    ASSERT_TRUE(SaveCartWall(fn, *src));

    auto dst = std::make_unique<TCartPanel>();
    dst->HandleNeeded();
    dst->SetSize(5, 5);
    LoadCartWall(fn, *dst);
    EXPECT_EQ(dst->ColCount(), 4);
    EXPECT_EQ(dst->RowCount(), 6);
    ASSERT_EQ(dst->Items()->Count(), 24);
    EXPECT_EQ(titles(*dst), titles(*src));
    for (int i = 0; i < 24; ++i) {
        const TCartItem2 *a = src->Items()->Items(i);
        const TCartItem2 *b = dst->Items()->Items(i);
        EXPECT_EQ(b->FN(), a->FN());
        EXPECT_EQ(b->Len(), a->Len());
        EXPECT_EQ(b->Volume(), a->Volume());
        EXPECT_EQ(b->Loop(), a->Loop());
        EXPECT_EQ(b->TCartItem::GetColor(), a->TCartItem::GetColor());
        EXPECT_EQ(b->FontColor(), a->FontColor());
    }
    EXPECT_EQ(dst->Button(7)->Color, 0x123456);
    EXPECT_EQ(dst->Button(3)->TimeText, QStringLiteral("00:00.0"));

    // A profile without a cart set and a file that is not a wall at all.
    const QString noSet = fn + QStringLiteral(".prf");
    TProfile empty;
    empty.CartPanelSet->Clear();
    ASSERT_TRUE(empty.Save(noSet, false));
    const QString junk = fn + QStringLiteral(".junk");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a wall\r\n");
    }
    // Grids the panel cannot have, the huge one included: refused before a single button is built.
    QStringList oversized;
    for (const auto &[cols, rows] : {std::pair{100000, 100000}, std::pair{0, 4}, std::pair{21, 1}, std::pair{4, -3}}) {
        TProfile big;
        big.CartPanelSet->Clear();
        TCartPanelSetItem *set = big.CartPanelSet->Add();
        set->Cols = cols;
        set->Rows = rows;
        oversized << fn + QStringLiteral(".%1x%2").arg(cols).arg(rows);
        ASSERT_TRUE(big.Save(oversized.last(), false));
    }
    for (const QString &bad : QStringList{noSet, junk, fn + QStringLiteral(".missing")} + oversized) {
        try {
            LoadCartWall(bad, *dst);
            ADD_FAILURE() << "loaded " << qPrintable(bad);
        } catch (const ECartWallError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The file \"%1\" holds no cart wall").arg(bad)))
                << e.what();
        }
        EXPECT_EQ(dst->ColCount(), 4);
        EXPECT_EQ(dst->RowCount(), 6);
        EXPECT_EQ(dst->ButtonCount(), 24);
        EXPECT_EQ(titles(*dst), titles(*src));
    }
    EXPECT_TRUE(QFile::exists(junk));
}

// Layout, cells under the pointer, hot-key labels and clicks, the unique modifier, drops and rebuilds.
TEST_F(CartWall, LayoutHotKeysModifiersAndDrops)
{
    TCartPanel *p = newPanel(Panels, 3, 2);
    EXPECT_EQ(p->CellRect(0, 100, 60), QRect(0, 0, 32, 29));
    EXPECT_EQ(p->CellRect(1, 100, 60), QRect(33, 0, 32, 29));
    EXPECT_EQ(p->CellRect(2, 100, 60), QRect(66, 0, 34, 29));
    EXPECT_EQ(p->CellRect(5, 100, 60), QRect(66, 30, 34, 30));
    EXPECT_EQ(p->CellIdxFromPos(70, 40, 100, 60), 5);
    EXPECT_EQ(p->CellIdxFromPos(-1, 40, 100, 60), -1);
    EXPECT_EQ(p->CellIdxFromPos(10, 61, 100, 60), -1);

    EXPECT_EQ(CartHotKeyLabel(0), QStringLiteral("1"));
    EXPECT_EQ(CartHotKeyLabel(9), QStringLiteral("0"));
    EXPECT_EQ(CartHotKeyLabel(10), QStringLiteral("A"));
    EXPECT_EQ(CartHotKeyLabel(35), QStringLiteral("Z"));
    EXPECT_EQ(CartHotKeyLabel(36), QString());

    TCartPanel *big = newPanel(Panels, 6, 7);
    std::vector<int> clicked;
    big->OnCellClick = [&](TCartPanel *, int AIdx, Qt::MouseButton) { clicked.push_back(AIdx); };
    big->OnPlay = [](TCartButton *, QString &, bool &Skip) { Skip = true; };
    big->Items()->Items(10)->SetFN(QStringLiteral("stopall"));
    big->Items()->Items(9)->SetFN(QStringLiteral("stopall"));
    big->ProcessHotKey('A');
    big->ProcessHotKey('0');
    big->ProcessHotKey('B'); // no file
    big->ProcessHotKey(0x70); // no label
    EXPECT_EQ(clicked, (std::vector<int>{10, 9}));
    EXPECT_EQ(big->ActiveCellIdx(), 9);
    EXPECT_EQ(big->Button(36)->NumText, QString());

    p->SetHotKeyBase(2);
    big->SetHotKeyBase(2);
    EXPECT_EQ(p->HotKeyBase(), 0);
    EXPECT_EQ(big->HotKeyBase(), 2);

    int drops = 0;
    p->OnDropFiles = [&](TCartPanel *, int AIdx, const QStringList &ANames) {
        ++drops;
        EXPECT_EQ(AIdx, 4);
        EXPECT_EQ(ANames.size(), 2);
    };
    p->DropFiles(-1, {QStringLiteral("/a.mp3")});
    p->DropFiles(4, {});
    p->DropFiles(4, {QStringLiteral("/a.mp3"), QStringLiteral("/b.mp3")});
    EXPECT_EQ(drops, 1);
    // Only local files come through a desktop drop.
    p->DropUrls(4, {QUrl(QStringLiteral("http://example.org/x.mp3")), QUrl::fromLocalFile(QStringLiteral("/a.mp3")),
                    QUrl(QStringLiteral("smb://host/share/y.mp3")), QUrl::fromLocalFile(QStringLiteral("/b.mp3"))});
    EXPECT_EQ(drops, 2);
    p->DropUrls(4, {QUrl(QStringLiteral("https://example.org/x.mp3"))});
    EXPECT_EQ(drops, 2);

    int rebuilds = 0;
    fillPanel(*p);
    QObject::connect(p, &TCartPanel::Rebuilt, p, [&] { ++rebuilds; });
    p->SetColCount(2);
    p->SetRowCount(2);
    EXPECT_EQ(rebuilds, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->Button(i)->State(), cbsDisabled);

    p->Items()->Items(0)->SetTitle(QStringLiteral("Rock & Roll"));
    EXPECT_EQ(p->Button(0)->NameText, QStringLiteral("Rock && Roll"));
}

namespace {

// Cart buttons playing into the main player's mixer (no Cart device of its own), pulled by the test.
class CartPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Profile->CPFadeIn = 0;
        Profile->CPFadeOut = 200;
        Panel.HandleNeeded();
        Panel.SetSize(3, 1);
    }
    void TearDown() override { Panel.SetSize(0, 0); }
    void setItem(int AIdx, const QString &AFN, int ALenMs)
    {
        TCartItem2 *it = Panel.Items()->Items(AIdx);
        it->SetFN(AFN);
        it->SetLen(ALenMs);
        it->SetTitle(QStringLiteral("cart %1").arg(AIdx));
    }
    std::vector<float> renderLive(int AMs) { return playertest::renderLive(Mixer, AMs); }

    playertest::Env FEnv{QStringLiteral("cartplay")};
    playertest::MainOnMixer FMain;
    const sl::Handle Mixer = FMain.Mixer;
    TCartPanel Panel;
};

} // namespace

// A click plays with countdown and progress; a second click fades out over the cart fade and shows the stored
// length again; a cart that reaches its end returns to normal by itself and frees its engine.
TEST_F(CartPlay, PlaysCountsDownFadesAndEnds)
{
    setItem(0, toneFile(QStringLiteral("cart500"), 500, 10), 10000);
    setItem(1, toneFile(QStringLiteral("cart700"), 700, 0.6), 600);
    TCartButton *b = Panel.Button(0);
    std::vector<TCartButtonState> states;
    Panel.OnCellStateChange = [&](TCartPanel *, int AIdx, TCartButtonState S) {
        if (AIdx == 0)
            states.push_back(S);
    };
    EXPECT_EQ(b->State(), cbsNormal);
    EXPECT_EQ(b->TimeText, QStringLiteral("00:10.0"));

    b->MouseUp(Qt::LeftButton);
    EXPECT_EQ(b->State(), cbsActive);
    EXPECT_EQ(RunningCartEngines().size(), 1u);
    EXPECT_EQ(b->Color, 0x00FF00);
    EXPECT_TRUE(b->ProgressVisible);
    EXPECT_EQ(b->ProgressMax, 10000);
    auto s = renderLive(600);
    EXPECT_NEAR(playertest::tailLevel(s, 500), 0.25, 0.02);
    EXPECT_GT(b->ProgressPos, 300);
    EXPECT_LT(b->ProgressPos, 1000);
    EXPECT_TRUE(b->TimeText.startsWith(QStringLiteral("00:09"))) << qPrintable(b->TimeText);

    // The volume follows at once.
    Panel.Items()->Items(0)->SetVolume(50);
    s = renderLive(200);
    EXPECT_NEAR(playertest::tailLevel(s, 500), 0.125, 0.02);

    b->MouseUp(Qt::LeftButton);
    EXPECT_EQ(b->State(), cbsNormal);
    EXPECT_EQ(b->TimeText, QStringLiteral("00:10.0"));
    s = enginetest::pump(Mixer, 441 * 30, 441);
    EXPECT_GT(toneLevel(s, 0, 2205, 500), 0.02) << "the fade takes its time";
    EXPECT_LT(toneLevel(s, 441 * 25, 2205, 500), 0.002);

    Panel.Button(1)->MouseUp(Qt::LeftButton);
    s = renderLive(1400);
    EXPECT_EQ(Panel.Button(1)->State(), cbsNormal);
    EXPECT_EQ(Panel.Button(1)->Player(), nullptr);
    EXPECT_EQ(Panel.Button(1)->TimeText, QStringLiteral("00:00.6"));
    // The stopped cart keeps its engine until its next start.
    ASSERT_EQ(RunningCartEngines().size(), 1u);
    EXPECT_EQ(RunningCartEngines()[0], b->Player());
    EXPECT_LT(playertest::tailLevel(s, 700), 0.002);
    EXPECT_EQ(states, (std::vector<TCartButtonState>{cbsActive, cbsNormal}));
}

// A looping cart stays active past its end until it is clicked; "stopall" stops the other carts and shows
// active for one tick; one-at-a-time stops the others of the same panel.
TEST_F(CartPlay, LoopStopAllAndOneAtATime)
{
    setItem(0, toneFile(QStringLiteral("loop300"), 300, 0.3), 300);
    Panel.Items()->Items(0)->SetLoop(true);
    setItem(1, QStringLiteral("StopAll"), 0);
    setItem(2, toneFile(QStringLiteral("long900"), 900, 10), 10000);

    Panel.Button(0)->MouseUp(Qt::LeftButton);
    auto s = renderLive(900);
    EXPECT_EQ(Panel.Button(0)->State(), cbsActive);
    EXPECT_NEAR(playertest::tailLevel(s, 300), 0.25, 0.03);

    Panel.Button(1)->MouseUp(Qt::LeftButton);
    EXPECT_EQ(Panel.Button(0)->State(), cbsNormal);
    EXPECT_EQ(Panel.Button(1)->State(), cbsActive);
    renderLive(300);
    EXPECT_EQ(Panel.Button(1)->State(), cbsNormal);
    s = enginetest::pump(Mixer, 44100 / 2, 441);
    EXPECT_LT(playertest::tailLevel(s, 300), 0.002) << "the loop ended after its fade";

    Panel.OneAtATime = true;
    Panel.Button(0)->MouseUp(Qt::LeftButton);
    Panel.Button(2)->MouseUp(Qt::LeftButton);
    EXPECT_EQ(Panel.Button(0)->State(), cbsNormal);
    EXPECT_EQ(Panel.Button(2)->State(), cbsActive);
    s = renderLive(700);
    EXPECT_LT(playertest::tailLevel(s, 300), 0.002);
    EXPECT_NEAR(playertest::tailLevel(s, 900), 0.25, 0.02);
}

// Dropping a cart of one wall on a cart of another exchanges all seven properties, stops both and tells both
// owners; an error start shows the error mark and returns to normal at the next tick.
TEST_F(CartPlay, ExchangeBetweenWallsAndErrors)
{
    TCartPanel other;
    other.HandleNeeded();
    other.SetSize(2, 1);
    setItem(0, toneFile(QStringLiteral("x400"), 400, 10), 10000);
    TCartItem2 *a = Panel.Items()->Items(0);
    a->SetColor(0x111111);
    a->SetFontColor(0x222222);
    a->SetLoop(true);
    a->SetVolume(33);
    TCartItem2 *b = other.Items()->Items(1);
    b->SetFN(QStringLiteral("/b.mp3"));
    b->SetTitle(QStringLiteral("B"));
    b->SetLen(5);
    int changes = 0, otherChanges = 0;
    Panel.OnCartPanelChange = [&](TCartPanel *) { ++changes; };
    other.OnCartPanelChange = [&](TCartPanel *) { ++otherChanges; };

    Panel.Button(0)->MouseUp(Qt::LeftButton);
    ASSERT_EQ(Panel.Button(0)->State(), cbsActive);
    ASSERT_TRUE(other.Button(1)->DropButton(Panel.Button(0)));
    EXPECT_EQ(Panel.Button(0)->State(), cbsNormal);
    EXPECT_EQ(b->Title(), QStringLiteral("cart 0"));
    EXPECT_EQ(b->TCartItem::GetColor(), 0x111111);
    EXPECT_EQ(b->FontColor(), 0x222222);
    EXPECT_TRUE(b->Loop());
    EXPECT_EQ(b->Volume(), 33);
    EXPECT_EQ(b->Len(), 10000);
    EXPECT_EQ(a->FN(), QStringLiteral("/b.mp3"));
    EXPECT_EQ(a->Len(), 5);
    EXPECT_FALSE(a->Loop());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(otherChanges, 1);

    // "/b.mp3" does not exist.
    Panel.Button(0)->MouseUp(Qt::LeftButton);
    EXPECT_TRUE(Panel.Button(0)->NotFoundVisible);
    EXPECT_EQ(Panel.Button(0)->Player(), nullptr);
    renderLive(100);
    EXPECT_EQ(Panel.Button(0)->State(), cbsNormal);
    other.SetSize(0, 0);
}
