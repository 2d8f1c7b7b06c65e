// The main window's language offscreen, from language folders generated here: the language menu, choosing
// a language (stored, posted, applied), every text the translation reaches (sections, translation strings,
// the notes window's menu, copied and appended texts, the user menu, tool-button hints, the tray's exit, the
// log columns, the caption's status panels), switching back to a language whose file lacks keys, translated
// texts with placeholders shown as written, and grabs in two languages.

#include "main_window_fixture.h"
#include "null_scheduler_services.h"

#include "controls/qv_smart_tabs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_files.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const char *const GermanLangIni = R"([Form1.Captions]
@=Orvanta auf Deutsch
Label11=Letzter Titel
Label36='Läuft ''jetzt'''
User1=Benutzer
[Form1.Hints]
lbThisHour=Rest dieser Stunde
tbj1=Jingle %d abspielen %s 100%
[Form1.MenuHints]
N20=Programm beenden
[Form1.Commands]
Label21=Als Nächstes %1
[Form1.MenuItems]
N20=&Beenden
Fullscreen1=Vollbild
mToolbar1=Symbolleiste
Statusbar2=Statusleiste
NPMin1=Minimal (kompakt)
Sidechaincompressor1=Sidechain-Kompression
Schedule1=&Zeitplan %1
mLangList=Sprache
[Form1.AHints]
tbBroadcastOn=Sendung
[NotesFrm.Menus]
NotesOpen1=Öffnen %s
[Log.Columns]
c0='Zeit'
c1=Ereignis %1
[TranslationStrings]
File=Datei
Help=Hilfe
[Strings]
s5=Stille %1
s7=An
s8=Aus %s
)";

// The design language: only a few keys; everything else goes back to the design texts.
const char *const EnglishLangIni = R"([Form1.Captions]
Label11=Last track
[Strings]
s5=Silence detector
s7=On
s8=Off
)";

// The scheduler's parts of the caption.
class CaptionScheduler : public NullSchedulerServices
{
public:
    bool IsSchedulerManual() const override { return ManualMode; }
    QString LastEventTitle() const override { return Last; }
    QString CurrentScheduleFile() const override { return File; }
    QString Last, File;
};

class LanguageWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SavedProgramFolder = ProgramFolder;
        ProgramFolder = FEnv.Dir + QStringLiteral("program/");
        makeLanguage(QStringLiteral("de"), "Deutsch\n", GermanLangIni);
        makeLanguage(QStringLiteral("En"), "English\n", EnglishLangIni);
        makeLanguage(QStringLiteral("x"), "X\n", "");
        SystemIni->SetLangDir(QStringLiteral("de"));
        // The View item "Schedule" and the notes window come with other parts of the window.
        Schedule = Form->mnView->addAction(QStringLiteral("&Schedule"));
        Schedule->setObjectName(QStringLiteral("Schedule1"));
        Notes = std::make_unique<QWidget>();
        Notes->setObjectName(QStringLiteral("NotesFrm"));
        auto *menu = new QMenu(QStringLiteral("Notes"), Notes.get());
        NotesOpen = menu->addAction(QStringLiteral("Open"));
        NotesOpen->setObjectName(QStringLiteral("NotesOpen1"));
        Form->FillLanguageMenu();
        Form->show();
        playertest::spin(50);
    }
    void TearDown() override
    {
        Notes.reset();
        ProgramFolder = SavedProgramFolder;
        orvanta::resetLangStrings();
        MainWindowFixture::TearDown();
    }
    void makeLanguage(const QString &AFolder, const QByteArray &AName, const QByteArray &AIni)
    {
        const QString dir = ProgramFolder + QStringLiteral("Lang/") + AFolder;
        writeFile(dir + QStringLiteral("/name"), AName);
        writeFile(dir + QStringLiteral("/lang.ini"), AIni);
    }
    QAction *languageItem(const QString &AName)
    {
        for (QAction *a : Form->mLangList->actions())
            if (a->text() == AName)
                return a;
        return nullptr;
    }
    QString logColumn(int AIndex) { return Form->lvReport->headerItem()->text(AIndex); }
    QMenu *topMenu(const QString &AName)
    {
        for (QAction *a : Form->menuBar()->actions())
            if (a->menu() && a->menu()->title() == AName)
                return a->menu();
        return nullptr;
    }
    // Chooses the language and lets the posted message arrive.
    void choose(const QString &AName)
    {
        QAction *item = languageItem(AName);
        ASSERT_NE(item, nullptr);
        item->trigger();
        playertest::spin(50);
    }

    QString SavedProgramFolder;
    QAction *Schedule = nullptr;
    std::unique_ptr<QWidget> Notes;
    QAction *NotesOpen = nullptr;
};

TEST_F(LanguageWindow, MenuListsNamedLanguagesSortedAndChecksTheCurrentOne)
{
    QStringList names;
    for (QAction *a : Form->mLangList->actions())
        names << a->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English")}));
    EXPECT_TRUE(languageItem(QStringLiteral("Deutsch"))->isChecked());
    EXPECT_FALSE(languageItem(QStringLiteral("English"))->isChecked());
    // The folder is matched without regard to case.
    SystemIni->SetLangDir(QStringLiteral("en"));
    Form->FillLanguageMenu();
    EXPECT_EQ(Form->mLangList->actions().size(), 2);
    EXPECT_TRUE(languageItem(QStringLiteral("English"))->isChecked());
    EXPECT_FALSE(languageItem(QStringLiteral("Deutsch"))->isChecked());
}

TEST_F(LanguageWindow, ChoosingALanguageStoresItAndRetitlesEveryElement)
{
    choose(QStringLiteral("Deutsch"));
    // The section passes and the translation strings.
    EXPECT_EQ(Form->Label11->text(), QStringLiteral("Letzter Titel"));
    EXPECT_EQ(Form->Label36->text(), QStringLiteral("Läuft 'jetzt'"));
    EXPECT_EQ(Form->Label21->text(), QStringLiteral("Als Nächstes %1"));
    EXPECT_EQ(Form->lbThisHour->toolTip(), QStringLiteral("Rest dieser Stunde"));
    EXPECT_EQ(Form->N20->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(Form->N20->toolTip(), QStringLiteral("Programm beenden"));
    EXPECT_EQ(Form->Fullscreen1->text(), QStringLiteral("Vollbild"));
    EXPECT_EQ(Form->Statusbar2->text(), QStringLiteral("Statusleiste"));
    EXPECT_EQ(Form->NPMin1->text(), QStringLiteral("Minimal (kompakt)"));
    EXPECT_EQ(Form->mLangList->title(), QStringLiteral("Sprache"));
    EXPECT_NE(topMenu(QStringLiteral("Datei")), nullptr);
    EXPECT_NE(topMenu(QStringLiteral("Hilfe")), nullptr);
    // The notes window's menu.
    EXPECT_EQ(NotesOpen->text(), QStringLiteral("Öffnen %s"));
    // Copied and appended texts, the user menu, the tool-button hint and the tray's exit item.
    EXPECT_EQ(Form->mToolbar2->title(), QStringLiteral("Symbolleiste"));
    EXPECT_EQ(Form->Sidechaincompressor1->text(), QStringLiteral("Sidechain-Kompression (Ctrl+Shift+M)"));
    EXPECT_EQ(Form->mnUser->title(), QStringLiteral("Benutzer"));
    EXPECT_EQ(Form->tbBroadcastOn->toolTip(), QStringLiteral("Sendung (Ctrl+E)"));
    EXPECT_EQ(Tray->ExitCaption, QStringLiteral("&Beenden"));
    // The log's columns and the shared texts in the status panels.
    EXPECT_EQ(logColumn(0), QStringLiteral("Zeit"));
    EXPECT_EQ(logColumn(1), QStringLiteral("Ereignis %1"));
    EXPECT_EQ(LangStrings[5], QStringLiteral("Stille %1"));
    EXPECT_EQ(Form->StatusPanel(4)->text(), QStringLiteral("Stille %1: Aus %s"));
    EXPECT_EQ(Form->StatusPanel(5)->text(), QStringLiteral("Zeitplan %1: Aus %s "));
    // The choice is stored in the system settings file.
    EXPECT_EQ(SystemIni->GetLangDir(), QStringLiteral("de"));
    TSystemIni stored;
    stored.Read();
    EXPECT_EQ(stored.GetLangDir(), QStringLiteral("de"));

    choose(QStringLiteral("English"));
    EXPECT_EQ(SystemIni->GetLangDir(), QStringLiteral("En"));
    stored.Read();
    EXPECT_EQ(stored.GetLangDir(), QStringLiteral("En"));
    EXPECT_TRUE(languageItem(QStringLiteral("English"))->isChecked());
    EXPECT_FALSE(languageItem(QStringLiteral("Deutsch"))->isChecked());
    // Keys the English file lacks show their design texts again, appended names once.
    EXPECT_EQ(Form->Label11->text(), QStringLiteral("Last track"));
    EXPECT_EQ(Form->Label36->text(), QStringLiteral("Now playing"));
    EXPECT_EQ(Form->Label21->text(), QStringLiteral("Coming up next"));
    EXPECT_EQ(Form->lbThisHour->toolTip(), QStringLiteral("Remaining this hour"));
    EXPECT_EQ(Form->N20->text(), QStringLiteral("Exit"));
    EXPECT_EQ(Form->Fullscreen1->text(), QStringLiteral("Full Screen"));
    EXPECT_EQ(Form->mLangList->title(), QStringLiteral("Language"));
    EXPECT_NE(topMenu(QStringLiteral("File")), nullptr);
    EXPECT_EQ(NotesOpen->text(), QStringLiteral("Open"));
    EXPECT_EQ(Form->mToolbar2->title(), QStringLiteral("Tool bar"));
    EXPECT_EQ(Form->Sidechaincompressor1->text(), QStringLiteral("Sidechain compression (Ctrl+Shift+M)"));
    EXPECT_EQ(Form->mnUser->title(), QStringLiteral("User"));
    EXPECT_EQ(Form->tbBroadcastOn->toolTip(), QStringLiteral(" (Ctrl+E)"));
    EXPECT_EQ(Tray->ExitCaption, QStringLiteral("Exit"));
    EXPECT_EQ(logColumn(0), QStringLiteral("Time"));
    EXPECT_EQ(logColumn(1), QStringLiteral("Event"));
    EXPECT_EQ(Form->StatusPanel(4)->text(), QStringLiteral("Silence detector: Off"));
    EXPECT_EQ(Form->StatusPanel(5)->text(), QStringLiteral("Schedule: Off "));
}

TEST_F(LanguageWindow, TranslatedPlaceholdersShowAsWritten)
{
    // A jingle whose hint comes from the translated format: its one number placeholder takes the slot,
    // every other placeholder stays.
    Profile->Jingles->Items(0)->Value = playertest::toneFile(QStringLiteral("Bell.wav"), 880, 1);
    Profile->ToolbarJingleButtons = true;
    Profile->QOn = true;
    Form->TranslateForm();
    EXPECT_EQ(Form->JingleHintFormat, QStringLiteral("Jingle %d abspielen %s 100%"));
    EXPECT_EQ(Form->tbj[0]->toolTip(), QStringLiteral("Jingle 1 abspielen %s 100%: Bell (00:01)"));
    EXPECT_EQ(Form->StatusPanel(4)->text(), QStringLiteral("Stille %1: An"));
    EXPECT_EQ(Form->StatusPanel(4)->property("ImageIndex").toInt(), 1);
    // A page's playlist file and a profile whose names hold placeholders.
    Form->DisplayedPlaylistTab()->FileName = FEnv.Dir + QStringLiteral("%1 100% %s.m3u");
    BaseCaption = QStringLiteral("Orvanta %1 (%s)");
    Form->UpdateCaption();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Orvanta %1 (%s) - %1 100% %s.m3u "));
    BaseCaption.clear();
}

TEST_F(LanguageWindow, CaptionPanelsAndProfileLabel)
{
    Form->TranslateForm();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(Form->lbProfile->text(), QStringLiteral("Default"));
    EXPECT_FALSE(Form->StatusPanel(2)->isVisibleTo(Form.get()));
    PlayerIni->bEnableBroadcast = true;
    Form->UpdateCaption();
    EXPECT_TRUE(Form->StatusPanel(2)->isVisibleTo(Form.get()));
    PlayerIni->bEnableBroadcast = false;
    Form->UpdateCaption();
    EXPECT_FALSE(Form->StatusPanel(2)->isVisibleTo(Form.get()));
    EXPECT_EQ(Form->StatusPanel(5)->property("ImageIndex").toInt(), 0);

    CaptionScheduler scheduler;
    scheduler.Last = QStringLiteral("News");
    scheduler.File = FEnv.Dir + QStringLiteral("Presets/Schedule/Weekday.sdl");
    scheduler.ManualMode = true;
    orvanta::SetSchedulerServices(&scheduler);
    Form->DisplayedPlaylistTab()->FileName = FEnv.Dir + QStringLiteral("music/Morning.m3u");
    BaseCaption = QStringLiteral("T");
    Form->UpdateCaption();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("T - Morning.m3u [Weekday.sdl/News]"));
    EXPECT_EQ(Form->StatusPanel(5)->text(), QStringLiteral("Zeitplan %1: An [MAN]"));
    EXPECT_EQ(Form->StatusPanel(5)->property("ImageIndex").toInt(), 1);
    scheduler.File = FEnv.Dir + QStringLiteral("Presets/Schedule/Default.sdl");
    scheduler.On = sosSuspended;
    scheduler.ManualMode = false;
    Form->UpdateCaption();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("T - Morning.m3u [News]"));
    EXPECT_EQ(Form->StatusPanel(5)->text(), QStringLiteral("Zeitplan %1: An "));
    orvanta::SetSchedulerServices(nullptr);
    BaseCaption.clear();
}

TEST_F(LanguageWindow, UserMenuSitsAtTheRightEndOfTheMenuBar)
{
    Form->TranslateForm();
    playertest::spin(20);
    QMenuBar *bar = Form->menuBar();
    const QRect user = bar->actionGeometry(Form->mnUser->menuAction());
    ASSERT_FALSE(user.isEmpty());
    EXPECT_GE(user.right(), bar->width() - 12);
    for (QAction *a : bar->actions()) {
        if (a != Form->mnUser->menuAction() && !a->isSeparator() && a->isVisible()) {
            EXPECT_LT(bar->actionGeometry(a).right(), user.left()) << a->text().toStdString();
        }
    }
    // Translating again keeps one separator and the user menu last.
    Form->TranslateForm();
    EXPECT_EQ(bar->actions().last(), Form->mnUser->menuAction());
    int separators = 0;
    for (QAction *a : bar->actions())
        separators += a->isSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 1);
}

TEST_F(LanguageWindow, GrabsInTwoLanguages)
{
    BaseCaption = QStringLiteral("Orvanta (1.0)");
    choose(QStringLiteral("Deutsch"));
    const QList<QImage> de = orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_de"));
    choose(QStringLiteral("English"));
    const QList<QImage> en = orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_en"));
    BaseCaption.clear();
    ASSERT_EQ(de.size(), 2);
    ASSERT_EQ(en.size(), 2);
    EXPECT_EQ(de.at(1).width(), 2 * de.at(0).width());
    EXPECT_NE(de.at(0), en.at(0));
}

// The window on a screen of device-pixel ratio 2 (the suite runs with QT_SCALE_FACTOR=2).
class LanguageHiDpi : public LanguageWindow
{
};

TEST_F(LanguageHiDpi, RetitlesAndGrabsAtRatioTwo)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("2"))
        GTEST_SKIP() << "runs on a screen of ratio 2 (QT_SCALE_FACTOR=2)";
    choose(QStringLiteral("Deutsch"));
    EXPECT_EQ(Form->devicePixelRatio(), 2.0);
    EXPECT_EQ(Form->Label11->text(), QStringLiteral("Letzter Titel"));
    EXPECT_EQ(Form->StatusPanel(4)->text(), QStringLiteral("Stille %1: Aus %s"));
    const QImage shot = Form->grab().toImage();
    EXPECT_EQ(shot.size(), Form->size() * 2);
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/main_window_de_hidpi_native.png"));
}

} // namespace
