// The settings dialog under an operator's hands: every button of the pages opens its dialog (opened from
// the main window's menu), the recording page's dialogs store what they say, the mouse wheel moves no value
// the operator is not editing, no page needs a horizontal scroll bar at the dialog's size, and every window
// style keeps the status bar and the clock readable.

#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "controls/bar.h"
#include "frames/ui/frm_micdsp.h"
#include "main_window_fixture.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "platform/soundlib/soundlib.h"
#include "audio/device/audio_device.h"
#include "screenshots.h"
#include "settingsui/style/window_styles.h"
#include "settingsui/ui/frm_devices.h"
#include "settingsui/ui/frm_micbed.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/frm_sidechain.h"
#include "settingsui/ui/settings_child_dialogs.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "sub_dialogs_util.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <QMenu>
#include <QLineEdit>

namespace {

// Returns the file's whole contents, or the text "<missing>" when it cannot be opened, so a file
// absent both before and after still compares equal instead of failing the comparison.
QByteArray readStoredFile(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The class of the modal window a click on AButton opens (closed again at once); empty when none opens.
QString opDialogOpenedBy(QAbstractButton *AButton)
{
    // The modal widget already active before the click (the settings dialog, when called from
    // inside a whenModal handler) is remembered, so the poll ignores it and only a newer modal
    // counts.
    QWidget *self = QApplication::activeModalWidget();
    QString seen;
    // The click does not return while the dialog it opens is running, so a 20 ms timer, which
    // still fires inside that dialog's event loop, is what notices the dialog, records its class
    // and closes it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m == self)
            return;
        // The meta-object's class name, e.g. "TDevicesFrm" or "QFileDialog", is what each case
        // compares against.
        seen = QString::fromLatin1(m->metaObject()->className());
        poll.stop();
        // A QDialog is rejected so its loop ends and the click returns; any other modal widget is
        // closed.
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
    });
    poll.start();
    // After 3 s the poll stops, so a click that opens nothing leaves seen empty and the comparison
    // reports it; the single shot is tied to poll and is dropped with it.
    QTimer::singleShot(3000, &poll, &QTimer::stop);
    QTest::mouseClick(AButton, Qt::LeftButton);
    QApplication::processEvents();
    return seen;
}

// Every (category, child) of the tree: -1 for the category itself.
struct TOpPageRef
{
    // Page is the tree's category number, Child the index of its child page or -1 for the
    // category's own page.
    int Page, Child;
};
const TOpPageRef kOpAllPages[] = {{0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}, {4, -1}, {5, -1}, {5, 0}, {6, -1},
                              {7, -1}, {7, 0},  {8, -1}, {9, -1}, {10, -1}, {11, -1}, {12, -1}, {13, -1}, {14, -1}};

QString opPageName(const TOpPageRef &APage)
{
    // The child index is shifted by one, so {5, -1} reads "5.0" and {5, 0} reads "5.1" in traces
    // and screenshot names.
    return QStringLiteral("%1.%2").arg(APage.Page).arg(APage.Child + 1);
}

// The scroll area of the page the dialog shows.
QScrollArea *opShownScrollArea(TfrmSettings &ADlg)
{
    // "pcSettings" holds one widget per category; a category with children holds a further stack
    // whose current widget is the shown child page.
    auto *host = ADlg.findChild<QStackedWidget *>(QStringLiteral("pcSettings"));
    QWidget *page = host->currentWidget();
    if (auto *inner = qobject_cast<QStackedWidget *>(page))
        page = inner->currentWidget();
    if (auto *area = qobject_cast<QScrollArea *>(page))
        return area;
    // The page is either the scroll area itself or contains one, found by a recursive search;
    // nullptr when neither holds, and callers skip such pages.
    return page ? page->findChild<QScrollArea *>() : nullptr;
}

class SettingsButtonsThroughMainWindow : public MainWindowFixture
{
};

} // namespace

TEST_F(SettingsButtonsThroughMainWindow, EveryDialogButtonOfThePagesOpensItsDialog)
{
    // The main window is shown at 1000 by 560 before anything opens from its menu.
    openShownWindow({1000, 560});
    TSettingsChildDialogs dialogs;
    // The callback forwards each (category, child) request to the main window's
    // OpenSettingsWindow, so sub-dialogs open settings pages the way the program does.
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    // The microphone's DSP window is made at start-up, as the program makes it.
    CreateMicDSPWindow(PlayerIni->MicDSPList, Audio ? Audio->MicMixer() : 0);

    // Each case names a page, the button's object name, the class of the dialog it must open, and
    // an optional step on the dialog run before the click; btDBParams appears twice because
    // cbAddInfoStorage decides its dialog, index 1 giving TSQLiteFrm and index 2 TMySqlFrm.
    const struct
    {
        int Page, Child;
        const char *Button;
        const char *Dialog;
        std::function<void(TfrmSettings &)> Before;
    } cases[] = {
        {0, -1, "lStartupOptions", "TStartupOptionsFrm", {}},
        {0, -1, "btAutoexec", "TAutoexecFrm", {}},
        {0, -1, "btAdvancedSettings", "TAdvancedSettingsFrm", {}},
        {0, -1, "btSelectVTfolder", "QFileDialog", {}},
        {0, -1, "btDBParams", "TSQLiteFrm",
         [](TfrmSettings &d) { d.findChild<QComboBox *>(QStringLiteral("cbAddInfoStorage"))->setCurrentIndex(1); }},
        {0, -1, "btDBParams", "TMySqlFrm",
         [](TfrmSettings &d) { d.findChild<QComboBox *>(QStringLiteral("cbAddInfoStorage"))->setCurrentIndex(2); }},
        {2, -1, "Button16", "TDevicesFrm", {}},
        {2, -1, "btAUX2", "TDevicesFrm", {}},
        {2, 1, "Button5", "QFileDialog", {}},
        {4, -1, "btMicInput", "TInputDevicesFrm", {}},
        {4, -1, "btLine3Input", "TInputDevicesFrm", {}},
        {4, -1, "btSidechain", "TSidechainFrm", {}},
        {4, -1, "btSelectMicBed", "TMicBedFrm", {}},
        {4, -1, "btDSPMic", "TMicDSPFrm", {}},
    };
    // Set only inside the handler, it proves the menu action really opened the settings dialog
    // modally.
    bool seen = false;
    // The handler is registered before the menu action is triggered; it runs every case on the
    // shown dialog and ends with reject, after which the trigger call returns.
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        seen = true;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Button);
            // The page is shown first and Before runs afterwards, so the combo change happens on
            // the page that holds btDBParams.
            sdtest::showSettingsPage(d, c.Page, c.Child);
            if (c.Before)
                c.Before(d);
            auto *button = d.findChild<QPushButton *>(QString::fromLatin1(c.Button));
            ASSERT_NE(button, nullptr);
            // A button that exists but is hidden on its page fails here, not at the click.
            EXPECT_TRUE(button->isVisible());
            // A button below the visible part of a long page is scrolled into view, so the click
            // at its centre lands on it.
            if (auto *area = opShownScrollArea(d))
                area->ensureWidgetVisible(button);
            EXPECT_EQ(opDialogOpenedBy(button), QString::fromLatin1(c.Dialog));
        }
        d.reject();
    });
    // aSettings is the main window's menu action, so the dialog opens through the same path an
    // operator uses.
    Form->ShellMenus->aSettings->trigger();
    EXPECT_TRUE(seen);
    // Pairs with the DSP window made at the start of the test.
    FreeMicDSPWindow();
}

TEST_F(SettingsButtonsThroughMainWindow, TheMicrophoneMenuHasOneSettingsItemAndItOpensTheRecordingPage)
{
    openShownWindow({1000, 560});
    TSettingsChildDialogs dialogs;
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    QList<QAction *> settings;
    // Every action of the microphone popup whose text is exactly "Settings..." is collected; there
    // must be exactly one.
    for (QAction *a : Form->Transport->MICPopup->actions())
        if (a->text() == QStringLiteral("Settings..."))
            settings << a;
    ASSERT_EQ(settings.size(), 1);
    int page = -1;
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        // The page shown when the dialog opens; 4 is expected, the recording page by the test's
        // name.
        page = d.CurrentPage();
        d.reject();
    });
    settings[0]->trigger();
    EXPECT_EQ(page, 4);
}

TEST_F(SettingsButtonsThroughMainWindow, RecordingAndFadingPagesStoreWhatTheirDialogsSay)
{
    openShownWindow({1000, 560});
    TSettingsChildDialogs dialogs;
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    // Stored values differ from what the dialogs will set (-20 against -12.5, -10 against -16), so
    // the later checks prove OK stored the dialogs' values.
    SystemIni->MicSidechainThreshold = -20;
    SystemIni->MicBedLevel = -10;
    PlayerIni->VTBed = QStringLiteral("/beds/one.wav");
    // Remembered so the preview can be switched back and the main window ends with its microphone
    // as it was.
    const bool micBefore = Form->GetMicButtonState();
    bool previewShown = false;
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        sdtest::showSettingsPage(d, 4);
        // Each child handler is registered before the click that opens its dialog; it sets the
        // values and presses that dialog's OK.
        orvanta::test::whenModal<TSidechainFrm>([](TSidechainFrm &f) {
            // -12.5 is exact in float, so the stored double is compared with EXPECT_DOUBLE_EQ
            // after OK.
            f.cpThres->setValueF(-12.5f);
            f.btOK->click();
        });
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btSidechain")), Qt::LeftButton);
        orvanta::test::whenModal<TMicBedFrm>([](TMicBedFrm &f) {
            f.edMicBed->setText(QStringLiteral("/beds/mic.wav"));
            f.nbBedLevel->setValue(-16);
            f.btOK->click();
        });
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btSelectMicBed")), Qt::LeftButton);
        // Preview switches the main window's microphone and shows where it ended.
        auto *preview = d.findChild<QPushButton *>(QStringLiteral("btMicPreview"));
        QTest::mouseClick(preview, Qt::LeftButton);
        // One click must leave the preview button's checked state equal to the main window's
        // microphone state.
        previewShown = preview->isChecked() == Form->GetMicButtonState();
        // The second click happens only when the first changed the microphone, restoring the state
        // checked after the dialog closes.
        if (Form->GetMicButtonState() != micBefore)
            QTest::mouseClick(preview, Qt::LeftButton);

        // Page 2's second child holds mVTBed, the bed list with one path per line, loaded from the
        // stored value.
        sdtest::showSettingsPage(d, 2, 1);
        auto *bed = d.findChild<QPlainTextEdit *>(QStringLiteral("mVTBed"));
        EXPECT_EQ(bed->toPlainText(), QStringLiteral("/beds/one.wav"));
        bed->setFocus();
        // The cursor goes to the end first, so Return starts a new line after the stored path
        // instead of splitting it; the stored value then joins the lines with "\r\n".
        bed->moveCursor(QTextCursor::End);
        QTest::keyClick(bed, Qt::Key_Return);
        QTest::keyClicks(bed, QStringLiteral("/beds/two.wav"));
        // Button1 is the dialog's OK; the stored values are checked after the trigger call
        // returns.
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(Form->GetMicButtonState(), micBefore);
    EXPECT_DOUBLE_EQ(SystemIni->MicSidechainThreshold, -12.5);
    EXPECT_EQ(SystemIni->MicBedFN, QStringLiteral("/beds/mic.wav"));
    EXPECT_EQ(SystemIni->MicBedLevel, -16);
    EXPECT_EQ(PlayerIni->VTBed, QStringLiteral("/beds/one.wav\r\n/beds/two.wav"));
}

// OK after the operator changed output devices: the outputs are opened anew, the volume slider reaches every
// one of them, and an output that cannot open (its card gone) is reported.
TEST_F(SettingsButtonsThroughMainWindow, OkAfterADeviceChangeAppliesTheVolumeAndReportsTheOutputThatFailed)
{
    openShownWindow({1000, 560});
    TSettingsChildDialogs dialogs;
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    // The slider position 400 appears as volume 40 on the first output once events are processed,
    // and 40 later becomes 0.4 in the sound library.
    Form->Transport->tbVol->SetPosition(400);
    QApplication::processEvents();
    const int volume = Audio->Outputs()[0].Volume;
    ASSERT_EQ(volume, 40);
    // Output 1 gets a device id no card has, so reopening it fails while output 0 reopens.
    SystemIni->OutputDevice->Items(1)->DeviceID = QStringLiteral("unplugged-card");
    // Counts log lines naming the Monitor output's init error; exactly one new line must appear
    // after OK.
    const auto reported = [this] {
        return int(FEnv.Log.filter(QStringLiteral("'Monitor' Device init error")).size());
    };
    const int reportedBefore = reported();
    const TSplitterArray before = Audio->Outputs();
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        sdtest::showSettingsPage(d, 2);
        // Button16 and Button22 each open the devices dialog, OK is pressed in each, and the
        // dialog then lists outputs 0 and 1 for reopening.
        for (const char *change : {"Button16", "Button22"}) {
            orvanta::test::whenModal<TDevicesFrm>([](TDevicesFrm &f) { f.btOK->click(); });
            QTest::mouseClick(d.findChild<QPushButton *>(QString::fromLatin1(change)), Qt::LeftButton);
        }
        EXPECT_EQ(d.RestartDevicesIdx, QList<int>({0, 1}));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    // Lets anything queued by the settings dialog's OK run before the outputs are read.
    QApplication::processEvents();
    const TSplitterArray after = Audio->Outputs();
    ASSERT_EQ(after.size(), before.size());
    // InitResult 0 means the output opened; the unplugged one must carry a nonzero result.
    EXPECT_EQ(after[0].InitResult, 0);
    EXPECT_NE(after[1].InitResult, 0);
    for (int slot = 0; slot < int(after.size()); ++slot) {
        EXPECT_EQ(after[slot].Volume, volume) << slot;
        // Only outputs with a handle are queried in the sound library, so the failed output is
        // skipped there while its stored volume is still checked.
        if (after[slot].Handle) {
            EXPECT_FLOAT_EQ(sl::outputVolume(after[slot].Handle), volume / 100.0f) << slot;
        }
    }
    // On failure the whole log is printed to show what was reported.
    EXPECT_EQ(reported(), reportedBefore + 1) << qPrintable(FEnv.Log.join(QLatin1Char('\n')));
}

namespace {

class SettingsUnderHands : public sdtest::SettingsDialogFixture
{
protected:
    // Sends a wheel turn over AWidget (to the child under its centre, as the pointer would).
    static void wheelOver(QWidget *AWidget, int ADelta)
    {
        // childAt gives the innermost child under the centre, such as a spin box's line edit,
        // which is where a real pointer's wheel event arrives.
        const QPoint centre = AWidget->rect().center();
        QWidget *target = AWidget->childAt(centre) ? AWidget->childAt(centre) : AWidget;
        const QPoint local = target->mapFrom(AWidget, centre);
        // Pixel delta is empty and the angle delta vertical; 120 is one standard wheel notch,
        // negative turning the page downwards.
        QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously, and a wheel event the control ignores goes on to its
        // parents, which is how the page can scroll.
        QApplication::sendEvent(target, &e);
    }
};

} // namespace

TEST_F(SettingsUnderHands, TheWheelOverAValueNotBeingEditedScrollsThePageAndOkStoresNothingNew)
{
    // Writing all three files first means they hold the current values, so after OK they can be
    // compared byte for byte.
    ASSERT_TRUE(Sys.Save());
    ASSERT_TRUE(Player.Save());
    const QString systemFile = TSystemIni::DefaultFileName(), playerFile = TPlayerIni::DefaultFileName();
    const QString profileFile = DataFolder + QStringLiteral("wheel.ovp");
    ASSERT_TRUE(Prof.Save(profileFile, false));
    const QByteArray systemBefore = readStoredFile(systemFile), playerBefore = readStoredFile(playerFile),
                     profileBefore = readStoredFile(profileFile);

    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    int turned = 0;
    bool scrolled = false;
    // Every listed page is shown and each value control on it gets three wheel turns.
    for (const TOpPageRef &p : kOpAllPages) {
        sdtest::showSettingsPage(dlg, p.Page, p.Child);
        QScrollArea *area = opShownScrollArea(dlg);
        QWidget *page = area ? area->widget() : nullptr;
        if (!page)
            continue;
        QList<QWidget *> values;
        // Only spin boxes and combo boxes that are visible within the page and enabled are turned,
        // the controls a wheel could change.
        for (QWidget *w : page->findChildren<QWidget *>())
            if ((qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)) && w->isVisibleTo(page) &&
                w->isEnabled())
                values << w;
        for (QWidget *w : values) {
            SCOPED_TRACE((opPageName(p) + QLatin1Char(' ') + w->objectName()).toStdString());
            // The control is brought on screen first and the scroll position read afterwards, so
            // only the wheel's own scrolling is measured.
            area->ensureWidgetVisible(w);
            QApplication::processEvents();
            const int before = area->verticalScrollBar()->value();
            const QString shown = qobject_cast<QComboBox *>(w) ? qobject_cast<QComboBox *>(w)->currentText()
                                                               : qobject_cast<QAbstractSpinBox *>(w)->text();
            // The turns do not cancel out: they net one notch down, so a page with room to scroll
            // ends moved.
            for (int delta : {-120, 120, -120})
                wheelOver(w, delta);
            const QString after = qobject_cast<QComboBox *>(w) ? qobject_cast<QComboBox *>(w)->currentText()
                                                               : qobject_cast<QAbstractSpinBox *>(w)->text();
            EXPECT_EQ(after, shown);
            // The wheel must not give focus to a control the operator has not clicked.
            EXPECT_FALSE(w->hasFocus());
            // Only a page that can scroll at all counts towards the scrolled check.
            if (area->verticalScrollBar()->maximum() > 0 && area->verticalScrollBar()->value() != before)
                scrolled = true;
            ++turned;
        }
    }
    // More than 40 controls must have been turned, so a page list that skipped most controls
    // fails.
    EXPECT_GT(turned, 40);
    // A long page moved under the wheel instead.
    EXPECT_TRUE(scrolled);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The profile is saved again after OK, since it is compared through its file like the other
    // two.
    ASSERT_TRUE(Prof.Save(profileFile, false));
    EXPECT_EQ(readStoredFile(systemFile), systemBefore);
    EXPECT_EQ(readStoredFile(playerFile), playerBefore);
    EXPECT_EQ(readStoredFile(profileFile), profileBefore);
}

namespace {

// Every page at the dialog's own size: nothing wider than the page, so no horizontal scroll bar.
void opExpectPagesFit(TfrmSettings &ADlg, const QString &ASuffix)
{
    for (const TOpPageRef &p : kOpAllPages) {
        SCOPED_TRACE(opPageName(p).toStdString());
        sdtest::showSettingsPage(ADlg, p.Page, p.Child);
        QApplication::processEvents();
        QScrollArea *area = opShownScrollArea(ADlg);
        if (!area)
            continue;
        // On failure reports the width the page asks for against the viewport's width.
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
            << "page wants " << area->widget()->minimumSizeHint().width() << " of "
            << area->viewport()->width();
        // Screenshots are named per page and suffix, e.g. "settings_page_5.1_hidpi".
        orvanta::test::saveScreenshots(ADlg, QStringLiteral("settings_page_%1%2").arg(opPageName(p), ASuffix));
    }
}

class SettingsPagesFit : public sdtest::SettingsDialogFixture
{
};
class SettingsPagesFitHiDpi : public sdtest::SettingsDialogFixture
{
};

} // namespace

TEST_F(SettingsPagesFit, NoPageScrollsSideways)
{
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    opExpectPagesFit(dlg, QString());
}

TEST_F(SettingsPagesFitHiDpi, NoPageScrollsSidewaysAtRatioTwo)
{
    // Fails at once unless the application runs at device pixel ratio 2, so this test measures the
    // doubled layout only.
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    opExpectPagesFit(dlg, QStringLiteral("_hidpi"));
}

namespace {

double opLuminance(QRgb AColor)
{
    const auto channel = [](int AValue) {
        // Each channel is linearised: values up to 0.03928 scale linearly by 1/12.92, higher ones
        // follow the 2.4 power curve; white gives luminance 1, black 0.
        const double v = AValue / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(AColor)) + 0.7152 * channel(qGreen(AColor)) + 0.0722 * channel(qBlue(AColor));
}

double opContrast(QRgb A, QRgb B)
{
    const double a = opLuminance(A), b = opLuminance(B);
    // The ratio runs from 1 for equal colours to 21 for black against white; the tests below ask
    // for at least 4.5.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The contrast of a picture's text against its background: the background is its most common colour, the
// text its glyphs' strongest colour, counted over glyph pixels only: a pixel in a run of its colour across
// most of the picture (a frame, an edge, a separator) is no glyph, and a colour on fewer than four glyph
// pixels is a stray one (anti-aliased edges blend towards the background, so the cores hold the text's own
// colour). The one-pixel frame is left out. 1 when nothing stands apart.
double opTextContrast(const QImage &AImage)
{
    const int w = AImage.width(), h = AImage.height();
    // Alpha is forced opaque so one colour with different alpha values counts as one.
    const auto at = [&AImage](int x, int y) { return AImage.pixel(x, y) | 0xFF000000u; };
    // Marks pixels lying in long runs of one colour; those are left out of the glyph count.
    QVector<char> line(std::size_t(w * h), 0);
    // Splits each of ACount lines into maximal runs of equal colour and marks every run at least
    // AMin long; AIndex turns (line, position) into the flat index.
    const auto markRuns = [&](int ALen, int ACount, int AMin, const std::function<int(int, int)> &AIndex,
                              const std::function<QRgb(int, int)> &AColor) {
        for (int a = 0; a < ACount; ++a)
            for (int from = 0; from < ALen;) {
                int to = from + 1;
                while (to < ALen && AColor(a, to) == AColor(a, from))
                    ++to;
                if (to - from >= AMin)
                    for (int i = from; i < to; ++i)
                        line[AIndex(a, i)] = 1;
                from = to;
            }
    };
    // A row run must cover a third of the width, at least 8; a 300-pixel-wide picture needs 100.
    markRuns(w, h, std::max(8, w / 3), [w](int y, int x) { return y * w + x; }, [&](int y, int x) { return at(x, y); });
    // A column run must cover nine tenths of the height less 4, at least 8: a height of 100 needs
    // 86, a height of 20 needs 14.
    markRuns(h, w, std::max(8, h * 9 / 10 - 4), [w](int x, int y) { return y * w + x; },
             [&](int x, int y) { return at(x, y); });
    QHash<QRgb, int> count, glyph;
    // Two pixels are skipped on every side, leaving out the frame.
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            ++count[at(x, y)];
            if (!line[y * w + x])
                ++glyph[at(x, y)];
        }
    // The most common colour of all inner pixels is taken as the background; a tie keeps whichever
    // the hash yields first.
    QRgb back = 0;
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    // Starting at 1 means a picture with no colour on at least four glyph pixels returns 1 and
    // fails the 4.5 check.
    double best = 1;
    for (auto it = glyph.cbegin(); it != glyph.cend(); ++it)
        if (it.value() >= 4)
            best = std::max(best, opContrast(back, it.key()));
    return best;
}

class WindowStylesReadable : public MainWindowFixture
{
};

} // namespace

TEST_F(WindowStylesReadable, StatusBarAndClockKeepTheirTextReadableInEveryStyle)
{
    openShownWindow({1000, 560});
    TSettingsChildDialogs dialogs;
    // lbStatus0 is the label whose area of the status bar is grabbed.
    auto *hint = Form->findChild<QWidget *>(QStringLiteral("lbStatus0"));
    ASSERT_NE(hint, nullptr);
    for (const QString &style : UIStyleNames()) {
        SCOPED_TRACE(style.toStdString());
        QString name = style;
        // A local copy of the name is passed, leaving the loop's own value untouched.
        ASSERT_TRUE(orvanta::SettingsSubDialogs()->ApplyUIStyle(name));
        Profile->WindowStyle = style;
        // The profile's style is set and the interface refreshed, so the main window repaints in
        // the style just applied.
        Form->UpdateInterfaceFromProfile(true);
        // A fixed time gives the clock glyphs to measure whatever the clock showed before.
        Form->OnAir->lbTimeDisplay->setText(QStringLiteral("12:34:56"));
        QApplication::processEvents();
        // The grab is taken from the main window over the label's rectangle, so it holds what is
        // painted there, background included.
        const QImage bar = Form->grab(QRect(hint->mapTo(Form.get(), QPoint()), hint->size())).toImage();
        const QImage clock =
            Form->grab(QRect(Form->OnAir->lbTimeDisplay->mapTo(Form.get(), QPoint()), Form->OnAir->lbTimeDisplay->size())).toImage();
        // Pictures of the status bar, clock and microphone button are kept per style for
        // inspection.
        bar.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/style_statusbar_%1.png").arg(style));
        clock.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/style_clock_%1.png").arg(style));
        const QImage mic = Form->Transport->MicBtn->grab().toImage();
        mic.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/style_mic_%1.png").arg(style));
        EXPECT_GE(opTextContrast(bar), 4.5);
        EXPECT_GE(opTextContrast(clock), 4.5);
        EXPECT_GE(opTextContrast(mic), 4.5);
    }
    // The first listed style is applied again, so the window does not keep the last style of the
    // loop.
    QString system = UIStyleNames().first();
    orvanta::SettingsSubDialogs()->ApplyUIStyle(system);
}
