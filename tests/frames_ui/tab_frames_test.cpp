// The queue, web and notepad tabs as the zone handler makes them on a page: the queue's rows, total, drop,
// refresh and clear; the web tab's history, restored and hidden tabs, Reset, the refused addresses and the
// first engine's hint; the notepad's formats through a profile save and load, its theme colour, find and
// replace and its files. Pictures of each tab at device-pixel ratios 1 and 2.

#include "cart_fixture.h"
#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/ui/fr_notepad.h"
#include "frames/ui/fr_playbackqueue.h"
#include "frames/ui/fr_webbrowser.h"
#include "screenshots.h"
#include "test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace orvanta;

// Turns a UTF-8 literal into a QString; every expected text in these tests goes through it.
QString q(const char *AText)
{
    return QString::fromUtf8(AText);
}

class TabFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue is the main object's single playback queue, so every frame built in a test
        // shows this same queue.
        Queue = FMain.Main->PlaybackQueue();
        // The fixed size keeps the pictures and the list's scroll range the same from run to run.
        Page.resize(480, 260);
    }

    void addEntry(const QString &ATitle, qint64 AMs)
    {
        // List takes ownership of the item, while the queue gets only the raw pointer; the entry
        // lives as long as the fixture's List.
        auto item = std::make_unique<TPlaylistItem>();
        item->TrackTitle = ATitle;
        // Durations are in milliseconds, so 1000 shows as 00:01.
        item->T.Duration = AMs;
        TPlaylistItem *raw = item.get();
        List.AddItem(std::move(item));
        Queue->Add(&List, raw);
    }
    QStringList column(TPlaybackQueueFr &AFr, int ACol)
    {
        // Collects the texts of one column, top row first.
        QStringList out;
        for (int i = 0; i < AFr.ListView1->topLevelItemCount(); ++i)
            out << AFr.ListView1->topLevelItem(i)->text(ACol);
        return out;
    }
    int selectedRow(TPlaybackQueueFr &AFr)
    {
        const auto sel = AFr.ListView1->selectedItems();
        // Gives -1 when nothing is selected, otherwise the row of the first selected item.
        return sel.isEmpty() ? -1 : AFr.ListView1->indexOfTopLevelItem(sel.first());
    }
    void dropOnRow(TPlaybackQueueFr &AFr, int ARow, QMimeData *AMime)
    {
        // The drop point is the centre of the target row's rectangle, in the viewport's
        // coordinates.
        const QPoint at = AFr.ListView1->visualItemRect(AFr.ListView1->topLevelItem(ARow)).center();
        // A drop reaches only the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, AMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AFr.ListView1->viewport(), &enter);
        QDropEvent drop(at, Qt::MoveAction, AMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AFr.ListView1->viewport(), &drop);
        // The events do not take the mime data, so it is freed here after the drop; callers hand
        // it over with new.
        delete AMime;
    }
    QString pageFile(const char *AName, const char *ABody)
    {
        // Writes a small HTML page into the scratch folder and returns its file URL, the form that
        // the address box takes.
        const QString file = Dir + u'/' + QLatin1String(AName);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<html><body>") + ABody + "</body></html>");
        return QUrl::fromLocalFile(file).toString();
    }

    // Members are built in the order they are declared, so FEnv exists before FMain is made and is
    // destroyed after it.
    playertest::Env FEnv{QStringLiteral("tab_frames")};
    playertest::MainOnMixer FMain;
    // Records each message box; tests set Answer for the reply and read Texts afterwards.
    orvanta::test::RecordingBoxes Boxes;
    TPlaybackQueue *Queue = nullptr;
    TPlaylist List;
    QWidget Page;
    // Scratch folder for the web pages and notepad files of every test.
    const QString Dir = test::makeScratchDir(QStringLiteral("tab_frames_files"));
};

using QueueTab = TabFrames;

TEST_F(QueueTab, RowsTotalAndDropOfTheFirstOnTheThird)
{
    // 3,725,000 ms is 1:02:05, 59,000 is 00:59, 0 shows as dashes, and 1,000 is 00:01; the total
    // of 3,785 s shows as 1:03:05.
    addEntry(q("A"), 3725000);
    addEntry(q("B"), 59000);
    addEntry(q("C"), 0);
    addEntry(q("D"), 1000);
    TPlaybackQueueFr *fr = CreateQueueTabFrame(&Page, nullptr);
    Page.show();
    // The first column numbers the rows from 1.
    EXPECT_EQ(column(*fr, 0), (QStringList{q("1"), q("2"), q("3"), q("4")}));
    EXPECT_EQ(column(*fr, 1), (QStringList{q("A"), q("B"), q("C"), q("D")}));
    EXPECT_EQ(column(*fr, 2), (QStringList{q("1:02:05"), q("00:59"), q("\u2013\u2013:\u2013\u2013"), q("00:01")}));
    EXPECT_EQ(fr->lbTotalDuration->text(), q("1:03:05"));
    test::saveScreenshots(Page, QStringLiteral("queue_tab"));

    // A (row 0) is dragged onto C (row 2): B, C, A, D; the moved row takes the target's index, and
    // the selection goes with it.
    fr->ListView1->topLevelItem(0)->setSelected(true);
    dropOnRow(*fr, 2, fr->ListView1->DragMime());
    EXPECT_EQ(column(*fr, 1), (QStringList{q("B"), q("C"), q("A"), q("D")}));
    EXPECT_EQ(selectedRow(*fr), 2);
    // The queue itself is reordered, not just the view.
    EXPECT_EQ(Queue->GetItem(2).Item->TrackTitle, q("A"));

    // The last row dropped on the second.
    fr->ListView1->clearSelection();
    // D (row 3) dropped on row 1 goes up: from B, C, A, D to B, D, C, A, again taking the target's
    // index.
    fr->ListView1->topLevelItem(3)->setSelected(true);
    dropOnRow(*fr, 1, fr->ListView1->DragMime());
    EXPECT_EQ(column(*fr, 1), (QStringList{q("B"), q("D"), q("C"), q("A")}));
    EXPECT_EQ(selectedRow(*fr), 1);

    // A drag from elsewhere is refused.
    auto *foreign = new QMimeData;
    // Plain text that did not come from the list is refused.
    foreign->setText(q("x"));
    dropOnRow(*fr, 3, foreign);
    QWidget otherPage;
    TPlaybackQueueFr *other = CreateQueueTabFrame(&otherPage, nullptr);
    // Rows dragged from a second frame's list are refused too, even though both frames show the
    // same queue.
    dropOnRow(*fr, 3, other->ListView1->DragMime());
    EXPECT_EQ(column(*fr, 1), (QStringList{q("B"), q("D"), q("C"), q("A")}));
    EXPECT_EQ(column(*other, 1), column(*fr, 1)) << "every frame shows the same queue";

    // The Delete key deletes the selected entry; with Ctrl it does not.
    QTest::keyClick(fr->ListView1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Queue->Count(), 4);
    // Plain Delete removes the selected D at row 1.
    QTest::keyClick(fr->ListView1, Qt::Key_Delete);
    EXPECT_EQ(column(*fr, 1), (QStringList{q("B"), q("C"), q("A")}));
}

TEST_F(QueueTab, RefreshKeepsSelectionAndScroll)
{
    for (int i = 0; i < 60; ++i)
        addEntry(QStringLiteral("T%1").arg(i), 1000 * (i + 1));
    TPlaybackQueueFr *fr = CreateQueueTabFrame(&Page, nullptr);
    Page.show();
    // Layout must run before the scroll bar has a range, so events are processed before the range
    // is checked and the bar is moved.
    QApplication::processEvents();
    fr->ListView1->topLevelItem(40)->setSelected(true);
    QScrollBar *bar = fr->ListView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);
    addEntry(q("new"), 1000); // the queue signals its change: every frame refills
    // 61 rows after the refill; the selected row and the scroll position are checked next.
    EXPECT_EQ(fr->ListView1->topLevelItemCount(), 61);
    EXPECT_EQ(selectedRow(*fr), 40);
    EXPECT_EQ(bar->value(), 300);
    // A selected row beyond the shorter queue is gone.
    fr->ListView1->clearSelection();
    fr->ListView1->topLevelItem(60)->setSelected(true);
    // Deleting row 60 removes the selected row itself, so the refill finds no row to select.
    Queue->Delete(60);
    EXPECT_EQ(selectedRow(*fr), -1);
}

TEST_F(QueueTab, ClearAsksOnlyWhenThereIsSomethingToClear)
{
    TPlaybackQueueFr *fr = CreateQueueTabFrame(&Page, nullptr);
    // With the queue empty, Clear asks nothing and the total stays at 00:00.
    QTest::mouseClick(fr->btClear, Qt::LeftButton);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_EQ(fr->lbTotalDuration->text(), q("00:00"));
    addEntry(q("A"), 1000);
    addEntry(q("B"), 2000);
    // IDNO keeps both entries; IDYES then empties the queue and the list.
    Boxes.Answer = IDNO;
    QTest::mouseClick(fr->btClear, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts, QStringList{q("Are you sure?")});
    EXPECT_EQ(Queue->Count(), 2);
    Boxes.Answer = IDYES;
    QTest::mouseClick(fr->btClear, Qt::LeftButton);
    EXPECT_EQ(Queue->Count(), 0);
    EXPECT_EQ(fr->ListView1->topLevelItemCount(), 0);
    // Pause follows the box both ways.
    QTest::mouseClick(fr->chPauseQueue, Qt::LeftButton);
    EXPECT_TRUE(Queue->Pause());
    Queue->SetPause(false);
    EXPECT_FALSE(fr->chPauseQueue->isChecked());
}

using WebTab = TabFrames;

TEST_F(WebTab, HistoryKeepsRepeatsAndTwentyLines)
{
    // With this off, navigation goes to the text browser, so TextView() is set after the first
    // navigation.
    PlayerIni->UseEdgeBrowser = false;
    const QString a = pageFile("a.html", "<p>Page A</p>");
    const QString b = pageFile("b.html", "<p>Page B</p>");
    TWebBrowserFr *fr = CreateWebBrowserTabFrame(&Page);
    Page.show();
    // B is entered when i % 3 is 1 (i = 1, 4, …, 22) and A otherwise; the newest lines come first,
    // so i = 22, 21, 20 give B, A, A. Repeats stay, and 23 entries are cut to 20.
    for (int i = 0; i < 23; ++i) {
        fr->cbURL->setEditText(i % 3 == 1 ? b : a);
        QTest::keyClick(fr->cbURL->lineEdit(), Qt::Key_Return);
    }
    const QStringList lines = Profile->BrowserHistory.split(u'\n');
    EXPECT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{b, a, a}));
    // The address box holds the same 20 lines, with the last address entered as its text.
    EXPECT_EQ(fr->cbURL->count(), 20);
    EXPECT_EQ(fr->cbURL->currentText(), b);
    ASSERT_NE(fr->TextView(), nullptr);
    EXPECT_TRUE(fr->TextView()->toPlainText().contains(q("Page B")));
    test::saveScreenshots(Page, QStringLiteral("web_tab"));
    // File URLs raise no box.
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(WebTab, RestoredTabLoadsOnlyWhenShownAndKeepsOneFrame)
{
    PlayerIni->UseEdgeBrowser = false;
    TPlaylistTab tab;
    tab.FileName = pageFile("a.html", "<p>Stored page</p>");
    // The frame is made on a hidden page; LoadWebTabState reuses it instead of adding a second
    // one.
    CreateWebBrowserTabFrame(&Page);
    LoadWebTabState(&Page, tab);
    const auto frames = Page.findChildren<TWebBrowserFr *>();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0]->TextView(), nullptr) << "a hidden tab does not load";
    EXPECT_EQ(frames[0]->cbURL->currentText(), tab.FileName);

    QWidget shown;
    shown.resize(400, 200);
    shown.show();
    LoadWebTabState(&shown, tab); // no frame yet: the load makes it
    const auto shownFrames = shown.findChildren<TWebBrowserFr *>();
    ASSERT_EQ(shownFrames.size(), 1);
    ASSERT_NE(shownFrames[0]->TextView(), nullptr);
    EXPECT_TRUE(shownFrames[0]->TextView()->toPlainText().contains(q("Stored page")));

    TPlaylistTab saved;
    // Saving from the hidden page gives back the stored address, although that page never loaded.
    SaveWebTabState(&Page, saved);
    EXPECT_EQ(saved.FileName, tab.FileName);
}

TEST_F(WebTab, ResetBeforeNavigationUsesTheAddressBox)
{
    PlayerIni->UseEdgeBrowser = false;
    const QString b = pageFile("b.html", "<p>Reset target</p>");
    TWebBrowserFr *fr = CreateWebBrowserTabFrame(&Page);
    Page.show();
    // Neither button has a history to move through yet.
    QTest::mouseClick(fr->btBack, Qt::LeftButton);
    QTest::mouseClick(fr->btForward, Qt::LeftButton);
    EXPECT_EQ(fr->TextView(), nullptr) << "Back and Forward before the first navigation do nothing";
    fr->cbURL->setEditText(b);
    // Reset loads whatever the address box holds, even before any navigation.
    QTest::mouseClick(fr->btReset, Qt::LeftButton);
    ASSERT_NE(fr->TextView(), nullptr);
    EXPECT_TRUE(fr->TextView()->toPlainText().contains(q("Reset target")));
    EXPECT_EQ(fr->LastNavAddress(), b);
    EXPECT_TRUE(Profile->BrowserHistory.isEmpty()) << "only Enter adds to the history";
}

TEST_F(WebTab, RefusedAddressesAndTheFirstEngineHint)
{
    PlayerIni->UseEdgeBrowser = false;
    TWebBrowserFr *fr = CreateWebBrowserTabFrame(&Page);
    Page.show();
    // Each of these schemes lies outside http, https and file, so each gives one box and nothing
    // is loaded.
    for (const char *bad : {"javascript:alert(1)", "data:text/html,<p>x</p>", "ftp://example.org/"}) {
        Boxes.clear();
        fr->cbURL->setEditText(q(bad));
        QTest::keyClick(fr->cbURL->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(Boxes.Texts.size(), 1) << bad << Boxes.Texts.join(u'|').toStdString();
        EXPECT_TRUE(Boxes.Texts[0].startsWith(q("Only http, https and file"))) << bad;
        EXPECT_TRUE(fr->TextView()->source().isEmpty()) << bad;
    }

    // The setting is read when a frame is made, so only frames made after this line try the other
    // engine; where it can't be made, the hint is shown.
    PlayerIni->UseEdgeBrowser = true;
    QWidget edgePage;
    edgePage.resize(480, 260);
    TWebBrowserFr *edge = CreateWebBrowserTabFrame(&edgePage);
    edgePage.show();
    EXPECT_FALSE(edge->mBrowserHint->isVisible()) << "nothing is made before the first navigation";
    edge->cbURL->setEditText(pageFile("a.html", "<p>A</p>"));
    QTest::keyClick(edge->cbURL->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(edge->mBrowserHint->isVisible());
    EXPECT_TRUE(edge->btDesktop->isVisible());
    // The hint names the package to install.
    EXPECT_TRUE(edge->mBrowserHint->toPlainText().contains(q("qt6-webengine-dev")));
    EXPECT_EQ(edge->TextView(), nullptr);
    test::saveScreenshots(edgePage, QStringLiteral("web_tab_no_engine"));
    // Switching the engine frees the failed one; the next navigation makes the text browser.
    edge->SetUseEdge(false);
    EXPECT_FALSE(edge->mBrowserHint->isVisible());
    QTest::keyClick(edge->cbURL->lineEdit(), Qt::Key_Return);
    EXPECT_NE(edge->TextView(), nullptr);
}

TEST_F(WebTab, HttpPagesComeThroughTheTextBrowser)
{
    PlayerIni->UseEdgeBrowser = false;
    QTcpServer server;
    // Listens on the local address at a free port, which the URL below reads back.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *sock = server.nextPendingConnection();
        // Each connection reads the request, answers with a fixed HTTP/1.0 page and closes; with
        // no Content-Length, the close ends the body.
        QObject::connect(sock, &QTcpSocket::readyRead, sock, [sock] {
            sock->readAll();
            sock->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><p>Served page</p></body></html>");
            sock->disconnectFromHost();
        });
    });
    TWebBrowserFr *fr = CreateWebBrowserTabFrame(&Page);
    Page.show();
    const QString url = QStringLiteral("http://127.0.0.1:%1/page").arg(server.serverPort());
    fr->cbURL->setEditText(url);
    QTest::keyClick(fr->cbURL->lineEdit(), Qt::Key_Return);
    ASSERT_NE(fr->TextView(), nullptr);
    // The page arrives through the event loop, so the test waits up to 5,000 ms for the text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fr->TextView()->toPlainText().contains(q("Served page")); }, 5000));
    EXPECT_EQ(fr->LastNavAddress(), url);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(WebTab, LinksBackAndForwardStayWithinTheAllowedAddresses)
{
    PlayerIni->UseEdgeBrowser = false;
    const QString b = pageFile("b.html", "<p>Second page</p>");
    // Page A links to b.html by a relative address and to a javascript: address.
    const QString a = pageFile("a.html", "<p><a href=\"b.html\">next</a></p><p><a href=\"javascript:alert(1)\">bad</a></p>");
    TWebBrowserFr *fr = CreateWebBrowserTabFrame(&Page);
    Page.show();
    fr->cbURL->setEditText(a);
    QTest::keyClick(fr->cbURL->lineEdit(), Qt::Key_Return);
    TTextWebView *view = fr->TextView();
    ASSERT_NE(view, nullptr);
    // Finds the link text and clicks one character inside it, so the click lands within the anchor
    // rather than at its edge.
    const auto clickText = [view](const QString &AText) {
        QTextCursor c = view->document()->find(AText);
        ASSERT_FALSE(c.isNull());
        c.setPosition(c.selectionStart() + 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(c).center());
    };
    // The refused link raises one box and leaves the current address at A.
    clickText(q("bad"));
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].startsWith(q("Only http, https and file")));
    EXPECT_EQ(fr->LastNavAddress(), a);
    // The relative link resolves against A's folder and also updates the address box.
    clickText(q("next"));
    EXPECT_TRUE(view->toPlainText().contains(q("Second page")));
    EXPECT_EQ(fr->LastNavAddress(), b);
    EXPECT_EQ(fr->cbURL->currentText(), b);
    // Back and Forward move between the two pages that were followed.
    QTest::mouseClick(fr->btBack, Qt::LeftButton);
    EXPECT_EQ(fr->LastNavAddress(), a);
    QTest::mouseClick(fr->btForward, Qt::LeftButton);
    EXPECT_EQ(fr->LastNavAddress(), b);
}

using NotepadTab = TabFrames;

// Types "Hello notes", selects it all and applies one toolbar format.
TNotepadFr *formatted(QWidget &APage, TPlaylistTab &ATab, const std::function<void(TNotepadFr &)> &AFormat)
{
    TNotepadFr *fr = CreateNotepadTabFrame(&APage, &ATab);
    QTest::keyClicks(fr->RichEdit1, q("Hello notes"));
    fr->RichEdit1->selectAll();
    AFormat(*fr);
    return fr;
}

TEST_F(NotepadTab, EachToolbarFormatSurvivesAProfileReload)
{
    // Picks any listed family other than Tahoma for the font case; if the list holds no other
    // family, the name stays empty.
    QString otherFont;
    {
        QFontComboBox probe;
        for (int i = 0; i < probe.count() && otherFont.isEmpty(); ++i)
            if (probe.itemText(i) != q("Tahoma"))
                otherFont = probe.itemText(i);
    }
    // Each case pairs a toolbar action with a check on the first block and the character format of
    // its first fragment.
    const struct
    {
        const char *Name;
        std::function<void(TNotepadFr &)> Apply;
        std::function<bool(const QTextCharFormat &, const QTextBlock &)> Holds;
    } cases[] = {
        {"bold", [](TNotepadFr &F) { QTest::mouseClick(F.SpeedButton2, Qt::LeftButton); },
         [](const QTextCharFormat &C, const QTextBlock &) { return C.fontWeight() >= QFont::Bold; }},
        {"italic", [](TNotepadFr &F) { QTest::mouseClick(F.SpeedButton1, Qt::LeftButton); },
         [](const QTextCharFormat &C, const QTextBlock &) { return C.fontItalic(); }},
        {"underline", [](TNotepadFr &F) { QTest::mouseClick(F.SpeedButton3, Qt::LeftButton); },
         [](const QTextCharFormat &C, const QTextBlock &) { return C.fontUnderline(); }},
        {"bullets", [](TNotepadFr &F) { QTest::mouseClick(F.SpeedButton6, Qt::LeftButton); },
         [](const QTextCharFormat &, const QTextBlock &B) { return B.textList() != nullptr; }},
        {"centre", [](TNotepadFr &F) { QTest::mouseClick(F.SpeedButton9, Qt::LeftButton); },
         [](const QTextCharFormat &, const QTextBlock &B) { return bool(B.blockFormat().alignment() & Qt::AlignHCenter); }},
        {"right", [](TNotepadFr &F) { QTest::mouseClick(F.SpeedButton7, Qt::LeftButton); },
         [](const QTextCharFormat &, const QTextBlock &B) { return bool(B.blockFormat().alignment() & Qt::AlignRight); }},
        {"size 18",
         [](TNotepadFr &F) {
             F.cbFontSize->setEditText(q("18"));
             QTest::keyClick(F.cbFontSize->lineEdit(), Qt::Key_Return);
         },
         [](const QTextCharFormat &C, const QTextBlock &) { return C.fontPointSize() == 18; }},
        {"size x",
         [](TNotepadFr &F) {
             // A size that is not a number is expected to leave the text at 10 points.
             F.cbFontSize->setEditText(q("x"));
             QTest::keyClick(F.cbFontSize->lineEdit(), Qt::Key_Return);
         },
         [](const QTextCharFormat &C, const QTextBlock &) { return C.fontPointSize() == 10; }},
        {"font", [&](TNotepadFr &F) { F.cbFont->setCurrentFont(QFont(otherFont)); },
         [&](const QTextCharFormat &C, const QTextBlock &) {
             return C.fontFamilies().toStringList().value(0) == QFont(otherFont).family();
         }},
    };
    // Every case gets a new tab and page, so no format carries over from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPlaylistTab tab;
        QWidget page;
        TNotepadFr *fr = formatted(page, tab, c.Apply);
        const QTextBlock before = fr->RichEdit1->document()->begin();
        ASSERT_TRUE(c.Holds(before.begin().fragment().charFormat(), before)) << "the toolbar applied it";
        SaveNotepadTabState(&page, tab);
        // The tab stores the notepad as RTF text.
        EXPECT_TRUE(tab.NotepadContents.startsWith(q("{\\rtf")));

        QWidget reloaded;
        // A new frame built from the same tab on another page shows what a profile load would
        // bring back.
        TNotepadFr *again = CreateNotepadTabFrame(&reloaded, &tab);
        const QTextBlock block = again->RichEdit1->document()->begin();
        EXPECT_EQ(again->RichEdit1->toPlainText(), q("Hello notes"));
        EXPECT_TRUE(c.Holds(block.begin().fragment().charFormat(), block));
        // The same format taken off again.
        if (QString(q(c.Name)).startsWith(q("b")) || QString(q(c.Name)) == q("italic")
            || QString(q(c.Name)) == q("underline")) {
            // Bold, bullets, italic and underline work as toggles, so applying them again to the
            // first frame's text takes them off.
            fr->RichEdit1->selectAll();
            c.Apply(*fr);
            const QTextBlock off = fr->RichEdit1->document()->begin();
            EXPECT_FALSE(c.Holds(off.begin().fragment().charFormat(), off));
        }
    }
}

TEST_F(NotepadTab, ColoursComeBackInTheThemeColour)
{
    TPlaylistTab tab;
    // RTF with a red entry in its colour table, applied to bold text.
    tab.NotepadContents = q("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\cf1\\b Red bold\\par}");
    TNotepadFr *fr = CreateNotepadTabFrame(&Page, &tab);
    const QTextCharFormat loaded = fr->RichEdit1->document()->begin().begin().fragment().charFormat();
    // The red is dropped on load and the text takes the theme's text colour, while the bold is
    // kept.
    EXPECT_EQ(loaded.foreground().color(), fr->palette().color(QPalette::Text));
    EXPECT_GE(loaded.fontWeight(), QFont::Bold);

    fr->RichEdit1->selectAll();
    // A red set in the editor itself also comes back in the theme colour after a save and a load.
    fr->RichEdit1->setTextColor(Qt::red);
    SaveNotepadTabState(&Page, tab);
    LoadNotepadTabState(&Page, tab);
    const QTextCharFormat again = fr->RichEdit1->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(again.foreground().color(), fr->palette().color(QPalette::Text));
    Page.show();
    test::saveScreenshots(Page, QStringLiteral("notepad_tab"));
}

TEST_F(NotepadTab, FindAndReplace)
{
    TPlaylistTab tab;
    TNotepadFr *fr = CreateNotepadTabFrame(&Page, &tab);
    // "one" starts at positions 0, 8 and 16, and "two" at 4 and 12.
    fr->LoadTextOrFile(q("one two one two one"));
    const auto selection = [&] {
        const QTextCursor c = fr->RichEdit1->textCursor();
        return std::pair{c.selectionStart(), c.selectionEnd()};
    };
    const auto select = [&](int AFrom, int ATo) {
        QTextCursor c(fr->RichEdit1->document());
        c.setPosition(AFrom);
        c.setPosition(ATo, QTextCursor::KeepAnchor);
        fr->RichEdit1->setTextCursor(c);
    };
    // With "two" at 4–7 selected, the search starts at 7 and finds 8–11.
    select(4, 7);
    fr->FindNext(q("one"), {});
    EXPECT_EQ(selection(), (std::pair{8, 11})) << "starts after the selection";
    // A bare caret at 15 is not a start point: the search begins at 0 and finds 0–3.
    select(15, 15);
    fr->FindNext(q("one"), {});
    EXPECT_EQ(selection(), (std::pair{0, 3})) << "without a selection from the start, not the caret";
    // An empty search text changes nothing and asks nothing.
    fr->FindNext(q(""), {});
    EXPECT_EQ(selection(), (std::pair{0, 3}));
    EXPECT_TRUE(Boxes.Texts.isEmpty());

    // The last "one" (16–19) is selected, so there is no match after it; the box asks to restart,
    // IDYES clears the selection, and the next search finds 0–3.
    select(16, 19);
    Boxes.Answer = IDYES;
    fr->FindNext(q("one"), {});
    EXPECT_EQ(Boxes.Texts, QStringList{q("Restart search from the beginning?")});
    EXPECT_EQ(selection().first, selection().second);
    fr->FindNext(q("one"), {});
    EXPECT_EQ(selection(), (std::pair{0, 3}));

    // With "one" at 0–3 selected, the next "two" at 4 is replaced.
    fr->ReplaceNext(q("two"), q("2"), {});
    EXPECT_EQ(fr->RichEdit1->toPlainText(), q("one 2 one two one"));
    // Replacements are not searched again: the three "one" become "one one" each, not a growing
    // chain.
    fr->ReplaceAll(q("one"), q("one one"), {});
    EXPECT_EQ(fr->RichEdit1->toPlainText(), q("one one 2 one one two one one")) << "one pass";

    // Ctrl+F opens the box; its buttons act on the editor.
    Page.show();
    // Replace All starts disabled while the find field is empty.
    QTest::keyClick(fr->RichEdit1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(fr->ReplaceDialog1->isVisible());
    EXPECT_FALSE(fr->ReplaceDialog1->btReplaceAll->isEnabled());
    // With case matching on, "ONE" matches nothing; with it off, all six "one" become "1".
    fr->ReplaceDialog1->edFind->setText(q("ONE"));
    fr->ReplaceDialog1->edReplace->setText(q("1"));
    fr->ReplaceDialog1->chMatchCase->setChecked(true);
    QTest::mouseClick(fr->ReplaceDialog1->btReplaceAll, Qt::LeftButton);
    EXPECT_EQ(fr->RichEdit1->toPlainText(), q("one one 2 one one two one one")) << "match case honoured";
    fr->ReplaceDialog1->chMatchCase->setChecked(false);
    QTest::mouseClick(fr->ReplaceDialog1->btReplaceAll, Qt::LeftButton);
    EXPECT_EQ(fr->RichEdit1->toPlainText(), q("1 1 2 1 1 two 1 1"));
}

TEST_F(NotepadTab, FilesAndTextsFromOutside)
{
    TPlaylistTab tab;
    TNotepadFr *fr = CreateNotepadTabFrame(&Page, &tab);
    // Text that names no file is loaded as the text itself.
    fr->LoadTextOrFile(q("not the name of a file"));
    EXPECT_EQ(fr->RichEdit1->toPlainText(), q("not the name of a file"));
    fr->RichEdit1->selectAll();
    // Bold is set so that the plain save below can show it is dropped.
    fr->ToggleBold();

    // Format 1 writes plain text; a name with no extension gets .txt added.
    ASSERT_TRUE(fr->SaveFile(Dir + q("/plain"), 1));
    QFile txt(Dir + q("/plain.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << ".txt appended";
    EXPECT_EQ(txt.readAll(), QByteArray("not the name of a file"));
    // An .rtf name is kept, but the contents are still plain text.
    ASSERT_TRUE(fr->SaveFile(Dir + q("/kept.rtf"), 1));
    QFile kept(Dir + q("/kept.rtf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not the name of a file")) << "plain text under its own name";
    // Format 0 saves rich text; the open below reads it back as rich.rtf, so .rtf was added.
    ASSERT_TRUE(fr->SaveFile(Dir + q("/rich"), 0));

    // An existing file name loads that file's contents instead of the name.
    fr->LoadTextOrFile(Dir + q("/plain.txt"));
    EXPECT_EQ(fr->RichEdit1->toPlainText(), q("not the name of a file"));
    ASSERT_TRUE(fr->OpenFile(Dir + q("/rich.rtf")));
    EXPECT_GE(fr->RichEdit1->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(tab.NotepadContents.isEmpty()) << "the tab changes only at the next save";

    // A missing file returns false and raises a single "Unable to open file" box.
    EXPECT_FALSE(fr->OpenFile(Dir + q("/missing.rtf")));
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].startsWith(q("Unable to open file ")));
    // A save into a folder that does not exist returns false.
    EXPECT_FALSE(fr->SaveFile(Dir + q("/no/such/folder/x"), 0));
}

} // namespace
