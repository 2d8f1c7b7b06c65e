// A scheduler page over a live scheduler, driven with keys and the mouse: add, edit, duplicate, delete,
// run now, drag, filter, search, save; the editor's controls against the event's fields; the hours dialog;
// the wizard; the print window. Grabs go to build/test/screenshots/.

#include "qstring_print.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "test_env.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/items/item_texts.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/page/scheduler_pages.h"
#include "scheduler/print/schedule_print.h"
#include "scheduler/ui/fr_scheduler.h"
#include "scheduler/ui/frm_event.h"
#include "scheduler/ui/frm_fillers.h"
#include "scheduler/ui/frm_hours.h"
#include "scheduler/ui/frm_print.h"
#include "scheduler/ui/frm_schedulewiz.h"
#include "scheduler/ui/scheduler_tree.h"
#include "recording_boxes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSlider>
#include <QTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvanta::scheduler;

namespace {

// A check box or radio button takes clicks on its box and text only: click at its left edge.
void clickBox(QAbstractButton *AButton)
{
    QTest::mouseClick(AButton, Qt::LeftButton, Qt::NoModifier, QPoint(6, AButton->height() / 2));
}

// Every dialog reports cancellation except AddLineIn, which answers with a fixed path. The wizard
// test expects the file-name part of that path.
class FakeItemDialogs : public ISpecialItemDialogs
{
public:
    bool AddUrl(QString &, QString &, const QString &, bool, const QString &, const QString &) override { return false; }
    bool AddLineIn(QString &N, QString &, bool, const QString &, const QString &) override
    {
        N = QStringLiteral("/x/line2.in");
        return true;
    }
    bool AddTts(QString &, const QString &) override { return false; }
    bool DtmfGen(QString &, const QString &) override { return false; }
    bool AddPause(QString &, QString &, const QString &, const QString &) override { return false; }
    bool AddTrackList(QString &, const QString &) override { return false; }
    bool Teaser(QString &, QString &, const QString &, const QString &) override { return false; }
    bool InputQuery(const QString &, const QString &, QString &) override { return false; }
};

// Builds a live scheduler, its pages and a shown page frame for each test. The editor runs through
// the ExecEditor hook and message boxes through FBoxes, so no modal window blocks a test.
class SchedulerPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives each test a fresh scratch folder, numbered by FRun, so a file saved by one test is
        // not seen by the next. DataFolder keeps a trailing slash for the paths built from it.
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("page_%1").arg(++FRun)) + QLatin1Char('/');
        // Resets the language strings before the page is built. The tests compare message texts
        // word for word.
        orvanta::resetLangStrings();
        FSched = std::make_unique<TScheduler>();
        // Each layer takes the one before it by reference: the pages over the scheduler, then the
        // frame over the pages.
        FPages = std::make_unique<TSchedulerPages>(*FSched);
        FPage = std::make_unique<TSchedulerFr>(*FPages);
        FPage->resize(900, 360);
        FPage->Init();
        FSched->State().StatusUpdate();
        // The page is shown and waited for until exposed, so that clicks on rows and grabs hit a
        // laid-out window.
        FPage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
    }
    void TearDown() override
    {
        // Destroys in reverse order of creation, since the frame refers to the pages and the pages
        // to the scheduler.
        FPage.reset();
        FPages.reset();
        FSched.reset();
    }
    // The editor run: fills the action and the name, then clicks OK (or Cancel).
    void editorTypes(const QString &AFile, const QString &AName, bool AOk = true)
    {
        // Replaces the editor hook. A null AFile or AName leaves that field as it was loaded,
        // while an empty but non-null one clears it. Button1 is OK and Button2 is Cancel, and the
        // hook returns the form's result as an exec would.
        FPage->ExecEditor = [this, AFile, AName, AOk](TEventFrm &F) {
            // Counts runs so a test can tell whether the editor opened at all.
            ++FEditorRuns;
            if (!AFile.isNull())
                F._file->setEditText(AFile);
            if (!AName.isNull()) {
                F.edTaskName->clear();
                QTest::keyClicks(F.edTaskName, AName);
            }
            QTest::mouseClick(AOk ? F.Button1 : F.Button2, Qt::LeftButton);
            return F.result();
        };
    }
    QRect rowRect(int ARow) const
    {
        TSchedulerTree *t = FPage->Tree();
        // The rectangle of the row's column 0 in viewport coordinates, the space that mouse events
        // on the viewport use.
        return t->visualRect(t->model()->index(ARow, 0));
    }
    void clickRow(int ARow, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        // Clicks the centre of row ARow, which selects it. With ControlModifier the click adds the
        // row to the selection.
        QTest::mouseClick(FPage->Tree()->viewport(), Qt::LeftButton, AMods, rowRect(ARow).center());
    }
    // Lists names in the scheduler's own order, not the tree's display order, which shows grouped
    // events under a group row.
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < FSched->Events().Count(); ++i)
            n << FSched->Events().At(i).TaskName;
        return n;
    }

    // Counts fixture runs across all tests. It is shared by every instance.
    static inline int FRun = 0;
    // Records the text of each message box in Shown and answers each box with Answer.
    orvanta::test::RecordingBoxes FBoxes;
    std::unique_ptr<TScheduler> FSched;
    std::unique_ptr<TSchedulerPages> FPages;
    std::unique_ptr<TSchedulerFr> FPage;
    // Bumped by the hooks that editorTypes installs.
    int FEditorRuns = 0;
};

} // namespace

// Drives the page as a user would. Each editor run goes through a hook, so the event fields can be
// checked right after each click.
TEST_F(SchedulerPage, AddEditDuplicateDeleteAndRunNow)
{
    editorTypes(QStringLiteral("/music/news.mp3"), QStringLiteral("News"));
    // Wraps the hook just set. It sizes the form to its hint and saves a screenshot, then runs the
    // earlier hook, which is captured by value so that the new lambda does not call itself.
    FPage->ExecEditor = [inner = FPage->ExecEditor](TEventFrm &F) {
        F.resize(F.sizeHint());
        orvanta::test::saveScreenshots(F, QStringLiteral("scheduler_editor"));
        return inner(F);
    };
    // The add button opens the editor on a new event, which is added after OK.
    QTest::mouseClick(FPage->btsadd, Qt::LeftButton);
    ASSERT_EQ(FSched->Events().Count(), 1);
    TSchedule &news = FSched->Events().At(0);
    EXPECT_EQ(news.FileName, QStringLiteral("/music/news.mp3"));
    EXPECT_TRUE(news.StartFlag); // the tick leaves a new event alone for its first seconds
    EXPECT_EQ(FPage->Model().rowCount(), 1);
    EXPECT_EQ(FPage->Model().index(0, ecName).data().toString(), QStringLiteral("News"));

    // "Edit..." is enabled only with one event selected; a double click edits.
    EXPECT_FALSE(FPage->btsedit->isEnabled());
    // Selecting the row enables both the edit button and the start button.
    clickRow(0);
    EXPECT_TRUE(FPage->btsedit->isEnabled());
    EXPECT_TRUE(FPage->btsstart->isEnabled());
    editorTypes(QString(), QStringLiteral("Top news"));
    // A double click opens the same editor, which renames the event in place, as seen through the
    // reference news.
    QTest::mouseDClick(FPage->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(0).center());
    EXPECT_EQ(news.TaskName, QStringLiteral("Top news"));
    const QString id = news.Id;

    // Cancel after changes, also after a confirmed hours dialog, leaves the event as it was.
    news.AdditionalTime = QStringLiteral("2000-01-01 10:00:00");
    FPage->ExecEditor = [](TEventFrm &F) {
        F.edTaskName->setText(QStringLiteral("changed"));
        // Stands in for the hours dialog, returning a confirmed custom setting that has no times.
        F.ExecHours = [](THoursData &D) {
            D.Custom = true;
            D.Times.clear();
            return true;
        };
        // rbHours, then Button5 opens the hours dialog, then Button2 cancels the whole editor.
        clickBox(F.rbHours);
        QTest::mouseClick(F.Button5, Qt::LeftButton);
        QTest::mouseClick(F.Button2, Qt::LeftButton);
        return F.result();
    };
    QTest::mouseClick(FPage->btsedit, Qt::LeftButton);
    EXPECT_EQ(news.TaskName, QStringLiteral("Top news"));
    EXPECT_EQ(news.AdditionalTime, QStringLiteral("2000-01-01 10:00:00"));
    // The hours choice never reached the event, so TimeType is still 0.
    EXPECT_EQ(news.TimeType, 0);

    // Duplicate: the options of the selection, a new id, cleared start marks.
    editorTypes(QString(), QStringLiteral("Copy"));
    clickRow(0);
    // Duplicate copies the selected event, and the copy is appended as the second event.
    FPage->Duplicate1->trigger();
    ASSERT_EQ(FSched->Events().Count(), 2);
    EXPECT_EQ(FSched->Events().At(1).FileName, QStringLiteral("/music/news.mp3"));
    // The copy gets its own id.
    EXPECT_NE(FSched->Events().At(1).Id, id);

    // Run Now with Ctrl+U (not with Ctrl+Shift+U).
    clickRow(0);
    // Cleared first, so the flag after the key press shows whether Run Now ran.
    FSched->Events().At(0).WasStartedLast = false;
    // Ctrl+Shift+U is a different shortcut and must leave the event alone.
    QTest::keyClick(FPage->Tree(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(FSched->Events().At(0).WasStartedLast);
    QTest::keyClick(FPage->Tree(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(FSched->Events().At(0).WasStartedLast);

    // Delete with the Delete key: No keeps it, Yes deletes it.
    FBoxes.Answer = orvanta::IDNO;
    QTest::keyClick(FPage->Tree(), Qt::Key_Delete);
    EXPECT_EQ(FSched->Events().Count(), 2);
    EXPECT_EQ(FBoxes.Shown.last(), QStringLiteral("Delete event(s): Are you sure?"));
    FBoxes.Answer = orvanta::IDYES;
    // Row 1 is the copy, so only it goes when the answer is Yes.
    clickRow(1);
    QTest::keyClick(FPage->Tree(), Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Top news")});
    EXPECT_EQ(FPage->Model().rowCount(), 1);

    // "Edit..." with nothing selected opens nothing.
    FPage->Tree()->clearSelection();
    // With nothing selected, AddEditEvent(0) returns before opening the editor, as the unchanged
    // run count shows.
    const int runs = FEditorRuns;
    FPage->AddEditEvent(0);
    EXPECT_EQ(FEditorRuns, runs);
    orvanta::test::saveScreenshots(*FPage, QStringLiteral("scheduler_page"));
}

// Events are added straight to the scheduler, and the page's model follows them.
TEST_F(SchedulerPage, DragFilterSearchAndSave)
{
    // Four events with the stop command and no editor involved.
    for (const char *n : {"one", "two", "three", "four"}) {
        auto e = std::make_unique<TSchedule>();
        e->FileName = QStringLiteral("stop");
        e->TaskName = QString::fromLatin1(n);
        FSched->Events().Add(std::move(e));
    }
    // The fourth event goes into a group, which the model shows as one group row at the end.
    FSched->Events().At(3).GroupName = QStringLiteral("News[#Red]");
    // The second event keeps only the last day flag, Saturday for the filter below.
    SetScheduleFlags(FSched->Events().At(1).Days, QStringLiteral("0000001"));
    ASSERT_EQ(FPage->Model().rowCount(), 4); // one, two, three, [News]

    // Drag "one" and "two" onto "three": both move, in turn, to its place.
    clickRow(0);
    // Ctrl+click adds "two" to "one", so two rows are dragged.
    clickRow(1, Qt::ControlModifier);
    const QPoint from = rowRect(0).center();
    const QPoint to = rowRect(2).center();
    // Press, then send a move as a QMouseEvent that carries the held left button, so that the tree
    // starts a drag before the release drops.
    QTest::mousePress(FPage->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), FPage->Tree()->viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FPage->Tree()->viewport(), &move);
    // The tree is in drag mode between the move and the release.
    EXPECT_TRUE(FPage->Tree()->Dragging());
    QTest::mouseRelease(FPage->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    // Lets queued work from the drop run before the order is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two"),
                                    QStringLiteral("four")}));
    // Dropping "three" on the group row puts it into the group, keeping the order.
    clickRow(0);
    // Row 0 is now "three", the only row selected for this drag.
    QTest::mousePress(FPage->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(0).center());
    // Row 3 is the group row, after three, one and two.
    const QPoint group = rowRect(3).center();
    QMouseEvent move2(QEvent::MouseMove, QPointF(group), FPage->Tree()->viewport()->mapToGlobal(QPointF(group)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FPage->Tree()->viewport(), &move2);
    QTest::mouseRelease(FPage->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, group);
    QCoreApplication::processEvents();
    // Event 0 is still "three" and now carries the group name, suffix included.
    EXPECT_EQ(FSched->Events().At(0).GroupName, QStringLiteral("News[#Red]"));
    // The top level now holds one, two and the group row.
    EXPECT_EQ(FPage->Model().rowCount(), 3);

    // The filter bar: a click on "Sa" unchecks "All"; "two" runs only on Saturdays.
    FPage->Filter1->trigger();
    EXPECT_TRUE(FPage->pnFilter->isVisible());
    // cb_day[6] is the Saturday box.
    clickBox(FPage->cb_day[6]);
    EXPECT_FALSE(FPage->cb_all->isChecked());
    QStringList shown;
    // AllRows includes group rows, and EventAt returns null for those, so only events are
    // gathered.
    for (const QModelIndex &i : FPage->Model().AllRows())
        if (TSchedule *e = FPage->Model().EventAt(i))
            shown << e->TaskName;
    EXPECT_FALSE(shown.contains(QStringLiteral("two")));
    EXPECT_TRUE(shown.contains(QStringLiteral("one")));
    // Checking All checks each day again.
    clickBox(FPage->cb_all);
    EXPECT_TRUE(FPage->cb_day[6]->isChecked());
    FPage->Filter1->trigger();

    // Search: each match in turn, then "No more items found."
    EXPECT_TRUE(FPage->FindNext(QStringLiteral("THREE")));
    // The search ignores case: "THREE" selected the one event named "three".
    ASSERT_EQ(FPage->SelectedEvents().size(), 1);
    EXPECT_EQ(FPage->SelectedEvents().first()->TaskName, QStringLiteral("three"));
    // "three" is the only match, so the next search fails and reports it.
    EXPECT_FALSE(FPage->FindNext(QStringLiteral("three")));
    EXPECT_EQ(FBoxes.Shown.last(), QStringLiteral("Search: No more items found."));

    // Save and load again.
    const QString file = DataFolder + QStringLiteral("Presets/Schedule/week.sdl");
    // The file hook returns a fixed path in the scratch folder. Its bool argument is not used
    // here.
    FPage->AskScheduleFile = [&](bool) { return file; };
    FPage->SaveFile(false);
    ASSERT_TRUE(QFile::exists(file));
    const QByteArray saved = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // One [event section is written per event.
    EXPECT_EQ(saved.count("[event"), 4);
    // Events are saved in the scheduler's order as it stands after the drag.
    EXPECT_LT(saved.indexOf("TaskName=three"), saved.indexOf("TaskName=one"));
    FSched->Events().Clear();
    // Clearing the scheduler empties the model as well.
    EXPECT_EQ(FPage->Model().rowCount(), 0);
    // Loads through the same hook and restores the saved order.
    FPage->LoadFile(false);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two"),
                                    QStringLiteral("four")}));
    // The column chooser: OK hides the unchecked columns, Cancel changes nothing.
    FPage->ExecColumns = [](QList<bool> &AVisible) {
        // The hook gets one visibility flag per column, indexed by the ec constants. Returning
        // true applies the list.
        AVisible[ecDate] = false;
        return true;
    };
    FPage->ChooseColumns();
    EXPECT_TRUE(FPage->Tree()->isColumnHidden(ecDate));
    // The list is changed, but the hook returns false, so the change is dropped.
    FPage->ExecColumns = [](QList<bool> &AVisible) {
        AVisible[ecName] = false;
        return false;
    };
    FPage->ChooseColumns();
    EXPECT_FALSE(FPage->Tree()->isColumnHidden(ecName));
    orvanta::test::saveScreenshots(*FPage, QStringLiteral("scheduler_page_groups"));
}

// Each editor check box is tested against its bool field in both directions, then one event covers
// the rules that link the boxes.
TEST(SchedulerEditor, ControlsMapToFieldsBothWays)
{
    // Pairs an editor check box with its bool field as pointers to members, so that one loop tests
    // every pair.
    struct Box
    {
        QCheckBox *TEventFrm::*Control;
        bool TSchedule::*Field;
    };
    const Box boxes[] = {
        {&TEventFrm::chEnabledEvent, &TSchedule::EnabledEvent}, {&TEventFrm::Label1, &TSchedule::UseDate},
        {&TEventFrm::cbRepeat, &TSchedule::bRepeat},            {&TEventFrm::Label7, &TSchedule::RepeatLimit},
        {&TEventFrm::GroupBox1, &TSchedule::UseDaysOfWeek},     {&TEventFrm::chWeeks, &TSchedule::UseWeeks},
        {&TEventFrm::chDTMF, &TSchedule::DTMFOn},               {&TEventFrm::chDTMFOnly, &TSchedule::DTMFOnly},
        {&TEventFrm::chEndDTMF, &TSchedule::DTMFExitOn},        {&TEventFrm::chDurationLimit, &TSchedule::IsDurationLimit},
        {&TEventFrm::cbDoNotDelete, &TSchedule::DoNotMarkAsScheduled},
        {&TEventFrm::cbClearPlaylist, &TSchedule::ClearMainPlaylist},
        {&TEventFrm::cbShuffle, &TSchedule::Shuffle},           {&TEventFrm::chDoNotActionWhenStop, &TSchedule::DoNotRunIfStopped},
        {&TEventFrm::chTaskNameIsTitle, &TSchedule::TaskNameAsTitle}, {&TEventFrm::chFillers, &TSchedule::UseFillers},
        {&TEventFrm::chPlaylistEnd, &TSchedule::AddToPlaylistEnd}, {&TEventFrm::chMaxTimeWaitOn, &TSchedule::MaxTimeWaitOn},
        {&TEventFrm::chDateDel, &TSchedule::DelTaskUseDate},    {&TEventFrm::rightnow, &TSchedule::Imm},
        {&TEventFrm::cbQueue, &TSchedule::Enqueue},             {&TEventFrm::cbDelPrev, &TSchedule::DelPrev},
    };
    // For each pair and each value: load an event with the field set, check that the box shows it,
    // flip the box, then store into a fresh event.
    for (const Box &b : boxes) {
        for (bool value : {true, false}) {
            TSchedule e;
            e.FileName = QStringLiteral("/m/a.mp3");
            // Enqueue is cleared because a set Enqueue keeps the Imm and DelPrev boxes unchecked,
            // as the block after the loop shows.
            e.Enqueue = false;
            e.DTMFOn = true; // shows the DTMF boxes
            e.DelTaskAction = 1; // shows the expiry boxes
            e.*b.Field = value;
            TEventFrm f(QStringList{});
            f.SetEvent(e, false);
            QCheckBox *c = f.*b.Control;
            EXPECT_EQ(c->isChecked(), value) << c->objectName().toStdString();
            c->setChecked(!value);
            // A default event receives the store, so only the form decides the field.
            TSchedule out;
            f.Model().StoreTo(out);
            EXPECT_EQ(out.*b.Field, !value) << c->objectName().toStdString();
        }
    }

    TSchedule e;
    e.FileName = QStringLiteral("/m/a.mp3");
    // All three flags are set, yet only the queue box shows checked below.
    e.Enqueue = e.Imm = e.DelPrev = true;
    // Only the second day flag is set, so cb_days[1] alone is checked.
    SetScheduleFlags(e.Days, QStringLiteral("0100000"));
    // 90 seconds show as 1 minute and 30 seconds.
    e.MaxTimeWaitSec = 90;
    e.MuteLev = 33;
    // Above is what disables the insertion options, as the check below shows.
    e.Above = true;
    e.GroupName = QStringLiteral("News");
    e.TaskName = QStringLiteral("Name");
    TEventFrm f(QStringList{QStringLiteral("News"), QStringLiteral("Ads")});
    f.SetEvent(e, false);
    f.show();
    EXPECT_TRUE(f.cbQueue->isChecked());
    EXPECT_FALSE(f.rightnow->isChecked());
    EXPECT_FALSE(f.cbDelPrev->isChecked());
    EXPECT_TRUE(f.cb_days[1]->isChecked());
    EXPECT_FALSE(f.cb_days[0]->isChecked());
    EXPECT_EQ(f.uMaxTimeWaitMin->value(), 1);
    EXPECT_EQ(f.uMaxTimeWaitSec->value(), 30);
    EXPECT_EQ(f.tbgain->isEnabled(), true);
    EXPECT_FALSE(f.cbQueue->isEnabled()); // over the air: no insertion options
    EXPECT_EQ(f.edGroupName->currentText(), QStringLiteral("News"));
    // Clearing Above enables them again.
    clickBox(f.cbAbove);
    EXPECT_TRUE(f.cbQueue->isEnabled());
    // Checking rightnow unchecks the queue option.
    clickBox(f.rightnow);
    EXPECT_FALSE(f.cbQueue->isChecked());
    // A setvol command disables both Above and rightnow.
    f._file->setEditText(QStringLiteral("setvol 40"));
    EXPECT_FALSE(f.cbAbove->isEnabled());
    EXPECT_FALSE(f.rightnow->isEnabled());
    f.uMaxTimeWaitMin->setValue(2);
    // 2 minutes plus 60 seconds is stored as 180 seconds.
    f.uMaxTimeWaitSec->setValue(60);
    f.nbRepeatPer->setValue(720);
    f.nbRepeatCnt->setValue(3);
    clickBox(f.cbRepeat);
    // With repeat and its limit on, these values show the warning image and not the error one.
    clickBox(f.Label7);
    EXPECT_FALSE(f.imgRptWarning->isHidden());
    EXPECT_TRUE(f.imgRptError->isHidden());

    // Several actions: the read-only text, no wizard or file button.
    f.ExecActions = [](QStringList &AItems) {
        // Stands in for the actions dialog and adds "next" after the current "stop".
        AItems << QStringLiteral("next");
        return true;
    };
    f._file->setEditText(QStringLiteral("stop"));
    // BitBtn3 opens the actions dialog.
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    EXPECT_FALSE(f.edMultipleActns->isHidden());
    EXPECT_FALSE(f.BitBtn1->isEnabled());

    // OK with no action: the warning, the form stays open.
    orvanta::test::RecordingBoxes boxesUi;
    // The true flag passed below loads this blank event as a new one.
    TEventFrm empty(QStringList{});
    TSchedule blank;
    empty.SetEvent(blank, true);
    empty.show();
    QTest::mouseClick(empty.Button1, Qt::LeftButton);
    EXPECT_TRUE(empty.isVisible());
    // Exactly one box is shown, the warning.
    EXPECT_EQ(boxesUi.Shown.size(), 1);
    EXPECT_TRUE(empty.Button6->isHidden()); // a new event has no "Delete Event"

    TSchedule out;
    f.Model().StoreTo(out);
    EXPECT_EQ(out.MaxTimeWaitSec, 180);
    // Several actions are stored joined by CRLF.
    EXPECT_EQ(out.FileName, QStringLiteral("stop\r\nnext"));
    // cbAbove was clicked off earlier and rightnow was clicked on.
    EXPECT_FALSE(out.Above);
    EXPECT_TRUE(out.Imm);
}

// The hours dialog checks the minutes string on OK only for the hour grid, and keeps custom times
// in the order they were added.
TEST(SchedulerHours, GridMinutesAndCustomTimes)
{
    orvanta::test::RecordingBoxes boxesUi;
    orvanta::resetLangStrings();
    THoursFrm h;
    THoursData d;
    // One hour out of 24 is set, along with a minutes string of "60", which OK rejects.
    d.Hours = QStringLiteral("1") + QString(23, u'0');
    d.Minutes = QStringLiteral("60");
    h.SetData(d);
    EXPECT_TRUE(h.CheckBoxes[0]->isChecked());
    EXPECT_FALSE(h.CheckBoxes[1]->isChecked());
    h.show();
    QTest::mouseClick(h.btOk, Qt::LeftButton);
    // The form stays open after the error.
    EXPECT_TRUE(h.isVisible());
    EXPECT_EQ(boxesUi.Shown.last(), QStringLiteral("Error: The minutes string is incorrect."));
    // CheckBox25 sets all 24 hours at once.
    clickBox(h.CheckBox25);
    EXPECT_EQ(h.Data().Hours, QString(24, u'1'));
    // Switches to a list of custom times.
    clickBox(h.rbMultiple);
    QList<QTime> times{QTime(10, 0), QTime(8, 0), QTime(12, 0)};
    // Each add asks for a time, and the hook hands out 10:00, 8:00 and 12:00 in turn.
    h.EditTime = [&](QTime &T) {
        T = times.takeFirst();
        return true;
    };
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(h.btAdd, Qt::LeftButton);
    // Row 1 is 08:00 because the list keeps the order added. Removing it leaves 10:00 and 12:00.
    h.lTime->setCurrentRow(1);
    QTest::mouseClick(h.btDelete, Qt::LeftButton);
    ASSERT_EQ(h.lTime->count(), 2);
    EXPECT_EQ(h.lTime->item(0)->text(), QStringLiteral("10:00:00"));
    EXPECT_EQ(h.lTime->item(1)->text(), QStringLiteral("12:00:00"));
    orvanta::test::saveScreenshots(h, QStringLiteral("scheduler_hours"));
    QTest::mouseClick(h.btOk, Qt::LeftButton); // "Custom": the minutes are not checked
    EXPECT_EQ(h.result(), QDialog::Accepted);
    EXPECT_TRUE(h.Data().Custom);
}

// Button2 is Next and Button1 is Back. The result text is built from the chosen page's controls.
TEST(SchedulerWizard, ComposesFromItsPages)
{
    FakeItemDialogs dialogs;
    TScheduleWizFrm w(dialogs, QStringList{QStringLiteral("News")});
    w.resize(520, 420);
    w.show();
    orvanta::test::saveScreenshots(w, QStringLiteral("scheduler_wizard"));
    // RadioButton5 followed by Next leads to page 1, where Back is enabled.
    clickBox(w.RadioButton5);
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(w.Page(), 1);
    EXPECT_TRUE(w.Button1->isEnabled());
    // The two spin values end up in the result "setvol 80 2000".
    w.UpDown1->setValue(80);
    w.UpDown2->setValue(2000);
    EXPECT_TRUE(w.RadioButton8->isChecked());
    orvanta::test::saveScreenshots(w, QStringLiteral("scheduler_wizard_action"));
    // Next on that page accepts the wizard.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.Res, QStringLiteral("setvol 80 2000"));

    // A cancelled teaser dialog keeps the wizard on its page.
    TScheduleWizFrm t(dialogs, QStringList{});
    // The teaser choice asks the item dialogs, which cancel, so the second Next stays on page 2
    // without accepting.
    t.show();
    clickBox(t.RadioButton13);
    QTest::mouseClick(t.Button2, Qt::LeftButton);
    QTest::mouseClick(t.Button2, Qt::LeftButton);
    EXPECT_EQ(t.Page(), 2);
    EXPECT_TRUE(t.Button1->isEnabled());
    EXPECT_NE(t.result(), QDialog::Accepted);
    // Back from page 2 returns to page 0.
    QTest::mouseClick(t.Button1, Qt::LeftButton);
    EXPECT_EQ(t.Page(), 0);

    // The line input gives the file-name part of its item; a cancelled folder picker stays on page 0.
    TScheduleWizFrm l(dialogs, QStringList{});
    // An empty folder answer stands for a cancelled picker.
    l.AskFolder = [] { return QString(); };
    clickBox(l.RadioButton10);
    // Next is called directly, not through the button.
    l.Next();
    EXPECT_EQ(l.Page(), 0);
    EXPECT_NE(l.result(), QDialog::Accepted);
    l.RadioButton11->setChecked(true);
    l.Next();
    // Only the file name is kept from the fake's "/x/line2.in".
    EXPECT_EQ(l.Res, QStringLiteral("line2.in"));
}

// The name's markup is checked in the shown window, then the window prints to PDF and saves an
// HTML copy.
TEST(SchedulerPrint, PageShownAndPrintedWithoutScripts)
{
    // DataFolder decides where the template and the output files live.
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("printwin")) + QLatin1Char('/');
    TScheduler s;
    auto e = std::make_unique<TSchedule>();
    e->FileName = QStringLiteral("/m/a.mp3");
    // A name holding a script element, to see how the window shows it.
    e->TaskName = QStringLiteral("<script>document.write('x')</script>Morning");
    s.Events().Add(std::move(e));
    QFile t(PrintTemplateFileName());
    QDir().mkpath(QFileInfo(t).path());
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The part between the two markers repeats once per event, with %name, %filename and %time
    // filled in.
    t.write("<html><body><h1>Schedule</h1><table border=\"1\">\r\n<!--EVENTITEMSTART-->\r\n"
            "<tr><td>%name</td><td>%filename</td><td>%time</td></tr>\r\n<!--EVENTITEMEND-->\r\n</table></body></html>");
    t.close();
    TPrintFormat f;
    QString error;
    // Writes the page from the template for the scheduler's events.
    ASSERT_TRUE(WriteSchedulePage(PrintTemplateFileName(), PrintOutputFileName(), s.Events(), f, error));
    TPrintFrm p(PrintOutputFileName(), PrintTemplateFileName());
    p.show();
    // The window's text shows the name literally, tags included.
    EXPECT_TRUE(p.WB->toPlainText().contains(QStringLiteral("<script>document.write('x')</script>Morning")));
    const QString pdf = DataFolder + QStringLiteral("out.pdf");
    ASSERT_TRUE(p.PrintToPdf(pdf, &error)) << error.toStdString();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF".
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));
    ASSERT_TRUE(p.SaveAs(DataFolder + QStringLiteral("copy.html")));
    EXPECT_TRUE(QFile::exists(DataFolder + QStringLiteral("copy.html")));
    orvanta::test::saveScreenshots(p, QStringLiteral("scheduler_print"));
}

namespace {

// A program's standard output (empty when it cannot start).
QString programOutput(const QString &AProgram, const QStringList &AArgs)
{
    // Returns an empty string when the program cannot start or does not finish within 20 seconds.
    QProcess p;
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test gets a scratch folder and the same template. window() builds events and a shown print
// window over them.
class SchedulePrinting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("printing")) + QLatin1Char('/');
        QFile t(PrintTemplateFileName());
        QDir().mkpath(QFileInfo(t).path());
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("<html><body><h1>Schedule</h1><table border=\"1\">\r\n<!--EVENTITEMSTART-->\r\n"
                "<tr><td>%name</td><td>%filename</td><td>%time</td></tr>\r\n<!--EVENTITEMEND-->\r\n"
                "</table></body></html>");
    }
    // A print window over a schedule of ACount events named "Event 1" ... (one with markup in its name).
    std::unique_ptr<TPrintFrm> window(int ACount)
    {
        // FSched keeps its events between calls, so callers clear it first.
        for (int i = 1; i <= ACount; ++i) {
            auto e = std::make_unique<TSchedule>();
            e->FileName = QStringLiteral("/m/%1.mp3").arg(i);
            // Event 2 holds markup and an ampersand, which the printed text must show as typed.
            e->TaskName = i == 2 ? QStringLiteral("<b>Event 2</b> & more") : QStringLiteral("Event %1").arg(i);
            FSched.Events().Add(std::move(e));
        }
        TPrintFormat f;
        QString error;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(WriteSchedulePage(PrintTemplateFileName(), PrintOutputFileName(), FSched.Events(), f, error));
        auto w = std::make_unique<TPrintFrm>(PrintOutputFileName(), PrintTemplateFileName());
        w->show();
        return w;
    }
    // The page count the preview dialog shows when "Preview" is clicked.
    static int previewPages(TPrintFrm &AWindow, const QString &AGrab)
    {
        // Stays -1 when the dialog has no preview widget.
        int pages = -1;
        // The handler is registered before the click, since the click blocks in the modal dialog
        // until the handler closes it.
        orvanta::test::whenModal<QPrintPreviewDialog>([&pages, AGrab](QPrintPreviewDialog &D) {
            auto *preview = D.findChild<QPrintPreviewWidget *>();
            // Waits up to five seconds for the preview to lay out at least one page.
            orvanta::test::settleUntil([preview] { return !preview || preview->pageCount() > 0; }, 5000);
            pages = preview ? preview->pageCount() : -1;
            if (!AGrab.isEmpty())
                orvanta::test::saveScreenshots(D, AGrab);
            D.reject();
        });
        QTest::mouseClick(AWindow.Button2, Qt::LeftButton);
        return pages;
    }
    // Prints through the printer dialog (accepted as it comes) into APdf.
    static void printToFile(TPrintFrm &AWindow, const QString &APdf)
    {
        // The output file is set on the window's printer before the dialog, which is then accepted
        // unchanged.
        AWindow.Printer().setOutputFileName(APdf);
        orvanta::test::whenModal<QPrintDialog>([](QPrintDialog &D) { D.accept(); });
        QTest::mouseClick(AWindow.Button1, Qt::LeftButton);
    }

    TScheduler FSched;
};

} // namespace

TEST_F(SchedulePrinting, PreviewCountsThePagesAndPrintingHoldsEveryEvent)
{
    // Three events should fit on one page, and 300 need more than three.
    for (const int count : {3, 300}) {
        SCOPED_TRACE(count);
        // FSched outlives each pass, so its events are cleared before window() adds more.
        FSched.Events().Clear();
        std::unique_ptr<TPrintFrm> w = window(count);
        const QString pdf = DataFolder + QStringLiteral("printed_%1.pdf").arg(count);
        printToFile(*w, pdf);
        ASSERT_TRUE(QFileInfo(pdf).size() > 0);
        // pdftotext with -layout prints the PDF's text to standard output, selected by "-".
        const QString text = programOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (int i = 1; i <= count; ++i) {
            const QString name = i == 2 ? QStringLiteral("<b>Event 2</b> & more") : QStringLiteral("Event %1").arg(i);
            ASSERT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
        }
        const QString info = programOutput(QStringLiteral("pdfinfo"), {pdf});
        // Reads the page count from pdfinfo's "Pages:" line.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        const int printed = m.captured(1).toInt();
        // The preview lays the page out on the same printer as the printout.
        const int previewed = previewPages(*w, count == 300 ? QStringLiteral("scheduler_print_preview") : QString());
        EXPECT_EQ(previewed, printed);
        if (count == 3)
            EXPECT_EQ(previewed, 1);
        else
            EXPECT_GT(previewed, 3);
    }
}

// The sweepers dialog edits the event's filler fields, and its nested repeat dialog edits the
// player settings.
TEST(SchedulerEditor, SweepersDialogAndRepeatProtectionWriteTheirSettings)
{
    TPlayerIni ini;
    ini.SwDoNotRepeatArtist = false;
    ini.SwDoNotRepeatTrack = true;
    ini.SwDoNotRepeatTrackTime = 360;
    // The dialogs work on the global PlayerIni, here a local object that is reset to null at the
    // end.
    PlayerIni = &ini;
    TSchedule e;
    e.FileName = QStringLiteral("/m/a.mp3");
    e.UseFillers = true;
    e.FillersSource = QStringLiteral("/sweepers");
    e.FillerMaxAmount = 90;
    e.FillersRecurse = false;
    TEventFrm f(QStringList{});
    f.SetEvent(e, false);
    QStringList seen;
    // Runs when btFillers below opens the sweepers dialog, and records the source, the amount and
    // the amount's maximum.
    orvanta::test::whenModal<TFillersFrm>([&seen](TFillersFrm &D) {
        seen << D.edFillers->text() << QString::number(D.uFillerAmt->value())
             << QString::number(D.uFillerAmt->maximum());
        // Stands in for the folder picker.
        D.AskFolder = [](QString &AFolder) {
            AFolder = QStringLiteral("/new sweepers");
            return true;
        };
        QTest::mouseClick(D.btFolder, Qt::LeftButton);
        // Registered before btRepeat is clicked, since the click blocks until this dialog closes.
        orvanta::test::whenModal<TSweeperRptFrm>([&seen](TSweeperRptFrm &R) {
            seen << R.windowTitle();
            clickBox(R.cbNoRptArtist);
            // The artist row's interval menu.
            for (QAction *a : R.findChildren<QMenu *>(QStringLiteral("pmInterval")).first()->actions())
                if (a->text() == QStringLiteral("24 hours"))
                    a->trigger();
            seen << R.Label8->text();
            orvanta::test::saveScreenshots(R, QStringLiteral("scheduler_sweeper_repeat"));
            // Clicks OK through the button box.
            R.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(D.btRepeat, Qt::LeftButton);
        D.uFillerAmt->setValue(5000); // above the range: 1800 at most
        orvanta::test::saveScreenshots(D, QStringLiteral("scheduler_sweepers"));
        D.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(f.btFillers, Qt::LeftButton);
    // Five entries: three from the sweepers dialog, then the repeat dialog's title and its label.
    ASSERT_GE(seen.size(), 5);
    EXPECT_EQ(seen.mid(0, 4), (QStringList{QStringLiteral("/sweepers"), QStringLiteral("90"), QStringLiteral("1800"),
                                           QStringLiteral("Sweeper repeat protection")}));
    EXPECT_FALSE(seen.at(4).isEmpty()); // the minutes as days, hours and minutes
    EXPECT_TRUE(ini.SwDoNotRepeatArtist);
    // The menu's "24 hours" is stored as 1440 minutes, which is 24 × 60.
    EXPECT_EQ(ini.SwDoNotRepeatArtistTime, 1440);
    // The track setting keeps its preset.
    EXPECT_TRUE(ini.SwDoNotRepeatTrack);
    EXPECT_EQ(ini.SwDoNotRepeatTrackTime, 360);
    TSchedule out;
    f.Model().StoreTo(out);
    EXPECT_EQ(out.FillersSource, QStringLiteral("/new sweepers"));
    // 5000 is clamped to the maximum of 1800.
    EXPECT_EQ(out.FillerMaxAmount, 1800);
    EXPECT_FALSE(out.FillersRecurse);
    // Reset so that no later test uses the local ini.
    PlayerIni = nullptr;
}

// Value controls are loaded from the event, then changed and stored back, field by field.
TEST(SchedulerEditor, ValueControlsMapBothWays)
{
    TSchedule e;
    e.FileName = QStringLiteral("/m/a.mp3");
    e.TaskName = QStringLiteral("Morning");
    e.DTMFOn = true;
    e.DTMFString = QStringLiteral("12");
    e.DTMFExitString = QStringLiteral("34");
    e.nRepeatPer = 15;
    e.nRepeat = 4;
    e.DurationLimit = 90;
    e.MuteLev = 25;
    e.DelTaskAction = 2;
    e.MaxTimeWaitAction = 1;
    e.GroupName = QStringLiteral("Ads[#Red]");
    // The time and the expiry are given as naive station times.
    e.Time = DateTimeFromQt(NaiveDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    e.DelTaskTime = DateTimeFromQt(NaiveDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    e.EveryYear = true;
    // Week flags with the second and the fifth set.
    SetScheduleFlags(e.Weeks, QStringLiteral("01001"));
    // TimeType 1 selects the hours mode, so the time edit is disabled.
    e.TimeType = 1;
    TEventFrm f(QStringList{});
    f.SetEvent(e, false);
    EXPECT_EQ(f.edTaskName->text(), QStringLiteral("Morning"));
    EXPECT_EQ(f._file->currentText(), QStringLiteral("/m/a.mp3"));
    EXPECT_EQ(f.edDTMF->text(), QStringLiteral("12"));
    EXPECT_EQ(f.edEndDTMF->text(), QStringLiteral("34"));
    EXPECT_EQ(f.nbRepeatPer->value(), 15);
    EXPECT_EQ(f.nbRepeatCnt->value(), 4);
    EXPECT_EQ(f.nbDurationLimit->value(), 90);
    EXPECT_EQ(f.tbgain->value(), 25);
    // Label13 shows the gain slider's value.
    EXPECT_EQ(f.Label13->text(), QStringLiteral("25"));
    EXPECT_EQ(f.cbExpires->currentIndex(), 2);
    EXPECT_EQ(f.cbWaitAction->currentIndex(), 1);
    EXPECT_EQ(f.edGroupName->currentText(), QStringLiteral("Ads[#Red]"));
    EXPECT_EQ(f._date->date(), QDate(2026, 5, 6));
    EXPECT_EQ(f._time->time(), QTime(7, 8, 9));
    EXPECT_EQ(f.DateDel->date(), QDate(2027, 1, 2));
    EXPECT_EQ(f.TimeDel->time(), QTime(3, 4, 5));
    EXPECT_TRUE(f.Everyyear1->isChecked());
    // With EveryYear set, the date's display format contains "**".
    EXPECT_TRUE(f._date->displayFormat().contains(QStringLiteral("**")));
    EXPECT_TRUE(f.rbHours->isChecked());
    EXPECT_TRUE(f.Button5->isEnabled());
    EXPECT_FALSE(f._time->isEnabled());
    EXPECT_FALSE(f.chw[0]->isChecked());
    EXPECT_TRUE(f.chw[1]->isChecked());
    EXPECT_TRUE(f.chw[4]->isChecked());

    f.edTaskName->setText(QStringLiteral("Evening"));
    f._file->setEditText(QStringLiteral("/m/b.mp3"));
    f.edDTMF->setText(QStringLiteral("5"));
    f.edEndDTMF->setText(QStringLiteral("6"));
    f.nbRepeatPer->setValue(30);
    f.nbRepeatCnt->setValue(2);
    f.nbDurationLimit->setValue(60);
    f.tbgain->setValue(70);
    f.cbExpires->setCurrentIndex(1);
    f.cbWaitAction->setCurrentIndex(0);
    f.edGroupName->setEditText(QStringLiteral("News"));
    f._date->setDate(QDate(2026, 8, 1));
    f.DateDel->setDate(QDate(2028, 2, 3));
    f.TimeDel->setTime(QTime(4, 5, 6));
    f.Everyyear1->setChecked(false);
    // Everyyear2 belongs to the expiry date.
    f.Everyyear2->setChecked(true);
    f.chw[1]->setChecked(false);
    // Days start all set, so unchecking day 3 gives "1110111".
    f.cb_days[3]->setChecked(false);
    // Label2 leaves the hours mode, so TimeType is stored as 0.
    f.Label2->setChecked(true);
    f._time->setTime(QTime(22, 30, 0));
    EXPECT_EQ(f.Label13->text(), QStringLiteral("70"));
    TSchedule out;
    f.Model().StoreTo(out);
    EXPECT_EQ(out.TaskName, QStringLiteral("Evening"));
    EXPECT_EQ(out.FileName, QStringLiteral("/m/b.mp3"));
    EXPECT_EQ(out.DTMFString, QStringLiteral("5"));
    EXPECT_EQ(out.DTMFExitString, QStringLiteral("6"));
    EXPECT_EQ(out.nRepeatPer, 30);
    EXPECT_EQ(out.nRepeat, 2);
    EXPECT_EQ(out.DurationLimit, 60);
    EXPECT_EQ(out.MuteLev, 70);
    EXPECT_EQ(out.DelTaskAction, 1);
    EXPECT_EQ(out.MaxTimeWaitAction, 0);
    EXPECT_EQ(out.GroupName, QStringLiteral("News"));
    EXPECT_EQ(out.Time, DateTimeFromQt(NaiveDateTime(QDate(2026, 8, 1), QTime(22, 30, 0))));
    EXPECT_EQ(out.DelTaskTime, DateTimeFromQt(NaiveDateTime(QDate(2028, 2, 3), QTime(4, 5, 6))));
    EXPECT_FALSE(out.EveryYear);
    EXPECT_TRUE(out.DelTaskEveryYear);
    // Clearing chw[1] leaves only the fifth week.
    EXPECT_EQ(ScheduleFlagsText(out.Weeks), QStringLiteral("00001"));
    EXPECT_EQ(ScheduleFlagsText(out.Days), QStringLiteral("1110111"));
    EXPECT_EQ(out.TimeType, 0);
}

TEST_F(SchedulerPage, EditorCancelAndDeleteEvent)
{
    // Cancel on a new event adds nothing.
    editorTypes(QStringLiteral("/m/x.mp3"), QStringLiteral("x"), false);
    // Cancel on a new event.
    QTest::mouseClick(FPage->btsadd, Qt::LeftButton);
    EXPECT_EQ(FSched->Events().Count(), 0);

    // "Delete Event" (confirmed) deletes the edited event although the editor closed without OK.
    auto e = std::make_unique<TSchedule>();
    e->FileName = QStringLiteral("stop");
    e->TaskName = QStringLiteral("gone soon");
    FSched->Events().Add(std::move(e));
    clickRow(0);
    // No to the delete question keeps the event and leaves DeleteItem false.
    FBoxes.Answer = orvanta::IDNO;
    FPage->ExecEditor = [](TEventFrm &F) {
        EXPECT_FALSE(F.Button6->isHidden());
        QTest::mouseClick(F.Button6, Qt::LeftButton);
        EXPECT_FALSE(F.DeleteItem);
        return F.result();
    };
    QTest::mouseClick(FPage->btsedit, Qt::LeftButton);
    EXPECT_EQ(FSched->Events().Count(), 1);
    // With Yes, Button6 deletes the event although the form's result is not Accepted.
    FBoxes.Answer = orvanta::IDYES;
    FPage->ExecEditor = [](TEventFrm &F) {
        QTest::mouseClick(F.Button6, Qt::LeftButton);
        return F.result();
    };
    QTest::mouseClick(FPage->btsedit, Qt::LeftButton);
    EXPECT_EQ(FSched->Events().Count(), 0);
    EXPECT_EQ(FPage->Model().rowCount(), 0);

    // An event deleted while its editor is open (the tick's expiry) is not written after OK.
    auto f = std::make_unique<TSchedule>();
    f->FileName = QStringLiteral("stop");
    FSched->Events().Add(std::move(f));
    clickRow(0);
    FPage->ExecEditor = [this](TEventFrm &F) {
        // Deletes the event under the open editor, as the tick's expiry would.
        FSched->DeleteScheduleEvent(0);
        F.edTaskName->setText(QStringLiteral("late"));
        QTest::mouseClick(F.Button1, Qt::LeftButton);
        return F.result();
    };
    QTest::mouseClick(FPage->btsedit, Qt::LeftButton);
    // OK writes nothing back, so no event reappears.
    EXPECT_EQ(FSched->Events().Count(), 0);
}

// Row colours follow the scheduler state. Flashing rows use a flash colour that is set for the
// whole frame.
TEST_F(SchedulerPage, RowColoursWhileOnOffAndFlashing)
{
    auto e = std::make_unique<TSchedule>();
    e->FileName = QStringLiteral("stop");
    e->BackColor = 0x00FF00; // green
    TSchedule &ev = FSched->Events().Add(std::move(e));
    // Samples a pixel near the row's right edge. The grab is in device pixels, so the 4 logical
    // pixels are scaled by devicePixelRatio.
    auto pixel = [this] {
        const QRect r = rowRect(0);
        const QImage img = FPage->Tree()->viewport()->grab().toImage();
        return img.pixelColor(int(r.right() - 4 * img.devicePixelRatio()), r.center().y());
    };
    // While the scheduler is on, the row shows its own colour.
    FSched->State().SetSchedulerOn(sosOn);
    EXPECT_EQ(FPage->cbSchedule->checkState(), Qt::Checked);
    EXPECT_EQ(pixel(), QColor(0, 0xFF, 0));
    ev.Flashing = true;
    // Repaints so that the flash shows, here in red.
    FSched->State().InvalidateAll();
    EXPECT_EQ(pixel(), QColor(0xFF, 0, 0));
    // With the window colour as the flash colour, the row is no longer red.
    TSchedulerFr::SetFlashColor(clWindow);
    EXPECT_NE(pixel(), QColor(0xFF, 0, 0));
    TSchedulerFr::SetFlashColor(0x0000FF);
    ev.Flashing = false;
    // Suspended shows as a partially checked box.
    FSched->State().SetSchedulerOn(sosSuspended);
    EXPECT_EQ(FPage->cbSchedule->checkState(), Qt::PartiallyChecked);
    EXPECT_NE(pixel(), QColor(0, 0xFF, 0)); // the event's colours only while on
    clickBox(FPage->cbSchedule);             // a click on the suspended box switches on
    EXPECT_EQ(FSched->State().SchedulerOn(), sosOn);
    orvanta::test::saveScreenshots(*FPage, QStringLiteral("scheduler_page_on"));
    // Leaves the scheduler off.
    FSched->State().SetSchedulerOn(sosOff);
}
