// The main window's language offscreen, from language folders generated here: the language menu, choosing
// a language (stored, posted, applied), every text the translation reaches (sections, translation strings,
// the notes window's menu, copied and appended texts, the user menu, tool-button hints, the tray's exit, the
// log columns, the caption's status panels), switching back to a language whose file lacks keys, translated
// texts with placeholders shown as written, and grabs in two languages.

#include "window_lang_fixture.h"
#include "null_scheduler_services.h"

#include "controls/qv_smart_tabs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_files.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/main_profiles.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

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
N33=Profil speichern
mAutoSavePrf=Profil automatisch speichern
Hotkeys1=Tastenkürzel...
Lock1=Sperren
About1=Über
UpdateAvailable=Neue Version!
Schedule1=&Zeitplan %1
mLangList=Sprache
[Form1.AHints]
tbBroadcastOn=Sendung
[NotesFrm.Menus]
NotesOpen1=Öffnen %s
[Log.Columns]
c0='Zeit'
c1=Datum %1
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

class LanguageWindow : public LangWindowFixture
{
protected:
    void SetUp() override
    {
        LangWindowFixture::SetUp();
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
        LangWindowFixture::TearDown();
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
    QString logColumn(int AIndex) { return Form->MainStatus->lvReport->model()->headerData(AIndex, Qt::Horizontal).toString(); }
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
    // Every text the translation reaches, in German and then in English, whose file lacks most keys: those
    // show their design texts again, and appended key names appear once.
    const struct
    {
        const char *What;
        std::function<QString()> Text;
        const char *German, *English;
    } texts[] = {
        // The section passes and the translation strings.
        {"caption", [&] { return Form->OnAir->Label11->text(); }, "Letzter Titel", "Last track"},
        {"quoted caption", [&] { return Form->OnAir->Label36->text(); }, "Läuft 'jetzt'", "Now playing"},
        {"command", [&] { return Form->OnAir->Label21->text(); }, "Als Nächstes %1", "Coming up next"},
        {"hint", [&] { return Form->OnAir->lbThisHour->toolTip(); }, "Rest dieser Stunde", "Remaining this hour"},
        {"menu item", [&] { return Form->ShellMenus->N20->text(); }, "&Beenden", "Exit"},
        {"menu hint", [&] { return Form->ShellMenus->N20->toolTip(); }, "Programm beenden", "Exit"},
        {"view item", [&] { return Form->ShellMenus->Fullscreen1->text(); }, "Vollbild", "Full Screen"},
        {"status bar item", [&] { return Form->Statusbar2->text(); }, "Statusleiste", "Status bar"},
        {"top panel item", [&] { return Form->NPMin1->text(); }, "Minimal (kompakt)", "Minimal"},
        {"submenu", [&] { return Form->mLangList->title(); }, "Sprache", "Language"},
        {"translation string", [&] { return Form->ShellMenus->mnFile->title(); }, "Datei", "File"},
        // Items of the profile and shell menus, which their own parts build into the window's menus.
        {"profile item", [&] { return Form->Profiles->N33->text(); }, "Profil speichern", "Save profile"},
        {"profile switch", [&] { return Form->Profiles->mAutoSavePrf->text(); }, "Profil automatisch speichern",
         "Profile auto-save"},
        {"settings item", [&] { return Form->ShellMenus->Hotkeys1->text(); }, "Tastenkürzel...", "Hot keys..."},
        {"user item", [&] { return Form->ShellMenus->Lock1->text(); }, "Sperren", "Lock"},
        {"help item", [&] { return Form->ShellMenus->About1->text(); }, "Über", "About"},
        {"menu bar notice", [&] { return Form->ShellMenus->UpdateAvailable->text(); }, "Neue Version!",
         "\u2022 A new version is available! \u2022"},
        // The notes window's menu.
        {"notes menu", [&] { return NotesOpen->text(); }, "Öffnen %s", "Open"},
        // Copied and appended texts, the user menu, the tool-button hint and the tray's exit item.
        {"copied caption", [&] { return Form->mToolbar2->title(); }, "Symbolleiste", "Tool bar"},
        {"key name", [&] { return Form->Transport->Sidechaincompressor1->text(); }, "Sidechain-Kompression (Ctrl+Shift+M)",
         "Sidechain compression (Ctrl+Shift+M)"},
        {"user menu", [&] { return Form->ShellMenus->mnUser->title(); }, "Benutzer", "User"},
        {"tool-button hint", [&] { return Form->tbBroadcastOn->toolTip(); }, "Sendung (Ctrl+E)",
         "Broadcasting (Ctrl+E)"},
        {"tray exit", [&] { return Tray->ExitCaption; }, "&Beenden", "Exit"},
        // The log's columns and the shared texts in the status panels.
        {"log column 0", [&] { return logColumn(0); }, "Zeit", "Time"},
        {"log column 1", [&] { return logColumn(1); }, "Datum %1", "Date"},
        {"silence panel", [&] { return Form->StatusPanel(4)->text(); }, "Stille %1: Aus %s", "Silence detector: Off"},
        {"scheduler panel", [&] { return Form->StatusPanel(5)->text(); }, "Zeitplan %1: Aus %s ", "Schedule: Off "},
    };
    TSystemIni stored;
    for (const char *language : {"Deutsch", "English"}) {
        const bool german = QLatin1StringView(language) == QLatin1StringView("Deutsch");
        choose(QString::fromLatin1(language));
        for (const auto &t : texts)
            EXPECT_EQ(t.Text(), q(german ? t.German : t.English)) << t.What << " in " << language;
        // The choice is stored in the system settings file and checked in the menu.
        const QString folder = german ? QStringLiteral("de") : QStringLiteral("En");
        EXPECT_EQ(SystemIni->GetLangDir(), folder);
        stored.Read();
        EXPECT_EQ(stored.GetLangDir(), folder);
        EXPECT_TRUE(languageItem(QString::fromLatin1(language))->isChecked());
        EXPECT_EQ(languageItem(QStringLiteral("English"))->isChecked(), !german);
    }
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
    EXPECT_EQ(Form->Profiles->lbProfile->text(), QStringLiteral("Default"));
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
    const QRect user = bar->actionGeometry(Form->ShellMenus->mnUser->menuAction());
    ASSERT_FALSE(user.isEmpty());
    EXPECT_GE(user.right(), bar->width() - 12);
    for (QAction *a : bar->actions()) {
        if (a != Form->ShellMenus->mnUser->menuAction() && !a->isSeparator() && a->isVisible()) {
            EXPECT_LT(bar->actionGeometry(a).right(), user.left()) << a->text().toStdString();
        }
    }
    // Translating again keeps one separator, then the user menu and the (hidden) update notice last.
    Form->TranslateForm();
    const QList<QAction *> all = bar->actions();
    ASSERT_GE(all.size(), 3);
    EXPECT_TRUE(all.at(all.size() - 3)->isSeparator());
    EXPECT_EQ(all.at(all.size() - 2), Form->ShellMenus->mnUser->menuAction());
    EXPECT_EQ(all.last(), Form->ShellMenus->UpdateAvailable);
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
    EXPECT_EQ(Form->OnAir->Label11->text(), QStringLiteral("Letzter Titel"));
    EXPECT_EQ(Form->StatusPanel(4)->text(), QStringLiteral("Stille %1: Aus %s"));
    const QImage shot = Form->grab().toImage();
    EXPECT_EQ(shot.size(), Form->size() * 2);
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/main_window_de_hidpi_native.png"));
}

} // namespace
