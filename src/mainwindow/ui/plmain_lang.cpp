// The main window's language: the View menu's language list, storing a choice and translating the window
// again, the texts composed from translated pieces, the caption with its status-bar panels and the
// right-justified items of the menu bar.

#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_status_bar.h"

#include "audio/playlist/playlist.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_stationtime.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"
#include "mainwindow/lang/caption_texts.h"
#include "mainwindow/lang/composed_texts.h"
#include "mainwindow/lang/lang_menu.h"
#include "mainwindow/status/log_list.h"
#include "mainwindow/ui/greyed_hints.h"
#include "mainwindow/ui/log_list_model.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/pbh_statusbar.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/translation_undo.h"
#include "mainwindow/window_rights.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/core/tray_host.h"
#include "services/remote/uac.h"
#include "services/scheduler/scheduler_services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A language was chosen: the window translates itself once the menu's click is done.
struct TRetranslate
{
};
// The first jingle button's design hint; its number placeholder takes the slot number.
const char *const DesignJingleHint = "Play jingle %d";

// A menu bar whose separator sends the items after it to the bar's right end.
class TRightJustifyStyle : public QProxyStyle
{
public:
    // A nonzero answer for SH_DrawMenuBarSeparator makes the menu bar treat a separator as the
    // point after which items sit at the right end. Every other hint goes to the base style.
    int styleHint(StyleHint AHint, const QStyleOption *AOption, const QWidget *AWidget,
                  QStyleHintReturn *AReturn) const override
    {
        if (AHint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturn);
    }
};

// Reads the object's translatable Caption or Hint property. It returns an empty string when the
// object has none.
QString textOf(QObject *AObject, orvanta::lang::TTextProp AProp)
{
    const QByteArray prop = orvanta::translatablePropertyName(
        AObject, AProp == orvanta::lang::TTextProp::Caption ? QStringLiteral("Caption") : QStringLiteral("Hint"));
    return prop.isEmpty() ? QString() : AObject->property(prop.constData()).toString();
}

// Does nothing when the object has no translatable property for that role.
void setTextOf(QObject *AObject, orvanta::lang::TTextProp AProp, const QString &AText)
{
    const QByteArray prop = orvanta::translatablePropertyName(
        AObject, AProp == orvanta::lang::TTextProp::Caption ? QStringLiteral("Caption") : QStringLiteral("Hint"));
    if (!prop.isEmpty())
        AObject->setProperty(prop.constData(), AText);
}

// The notes window, when one exists.
QWidget *notesWindow()
{
    // Searches only top-level widgets by object name and returns the first match.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1StringView("NotesFrm"))
            return w;
    return nullptr;
}

QList<QObject *> withDescendants(QObject *ARoot)
{
    // findChildren searches the whole tree, so the list holds the root and every descendant.
    QList<QObject *> all{ARoot};
    all += ARoot->findChildren<QObject *>();
    return all;
}

} // namespace

// Creates the translation undo record and the hidden User1 label, whose text is the user menu's
// base caption. It then adds the Language submenu and the hook that runs WMRetranslate when a
// TRetranslate notice arrives.
void TForm1::BuildLanguageControls()
{
    FTranslationUndo = new TTranslationUndo(this);
    User1 = new QLabel(QStringLiteral("User"), this);
    User1->setObjectName(QStringLiteral("User1"));
    User1->setVisible(false);
    mLangList = mnView->addMenu(QStringLiteral("Language"));
    mLangList->setObjectName(QStringLiteral("mLangList"));
    // The group is not stored; FillLanguageMenu finds it with findChild. A new QActionGroup is
    // exclusive, so only one language stays checked.
    new QActionGroup(mLangList);
    (new orvanta::TNoticeHook(this))->On<TRetranslate>([this](const TRetranslate &) { WMRetranslate(); });
}

QLabel *TForm1::StatusPanel(int AIndex) const
{
    // Null while no status bar exists.
    return MainStatus->StatusBar1 ? MainStatus->StatusBar1->Panel(AIndex) : nullptr;
}

QString TForm1::ScheduleItemCaption() const
{
    const auto *item = findChild<QAction *>(QStringLiteral("Schedule1"));
    // The fallback covers a window without the Schedule1 action.
    return RemoveAmpersands(item ? item->text() : QStringLiteral("&Scheduler"));
}

void TForm1::FillLanguageMenu()
{
    // With no system settings, "En" counts as the current language.
    const QString current = SystemIni ? SystemIni->GetLangDir() : QStringLiteral("En");
    QActionGroup *group = mLangList->findChild<QActionGroup *>();
    // Filled once at start-up; a second fill replaces the items.
    for (QAction *old : mLangList->actions())
        delete old;
    for (const orvanta::lang::TLanguageEntry &e : orvanta::lang::ListLanguages(ProgramFolder + QStringLiteral("Lang"))) {
        auto *item = new QAction(e.DisplayName, mLangList);
        item->setObjectName(QStringLiteral("Lang_") + e.Folder);
        // The tag packs the language, and Language1Click unpacks it into the folder it stores.
        item->setProperty("Tag", e.Tag);
        item->setCheckable(true);
        item->setChecked(e.Folder.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(item);
        mLangList->addAction(item);
        // The item pointer is captured: it stays valid until the next fill deletes it along with
        // its connection.
        connect(item, &QAction::triggered, this, [this, item] { Language1Click(item); });
    }
}

void TForm1::Language1Click(QAction *AItem)
{
    if (SystemIni) {
        // A failed save is reported, but the window is still translated and the item checked.
        SystemIni->SetLangDir(orvanta::lang::UnpackLangTag(AItem->property("Tag").toInt()));
        if (!SystemIni->Save())
            ReportPlaybackText(QStringLiteral("Unable to save the system settings"));
    }
    // Posted rather than called, so the translation runs after the menu's click has finished.
    orvanta::PostNotice(this, TRetranslate{});
    AItem->setChecked(true);
}

void TForm1::WMRetranslate()
{
    TranslateForm();
}

void TForm1::TranslateForm()
{
    const QString lang = GetLangFileName();
    // Over the built-in texts: a language without some shared texts does not keep the previous one's.
    orvanta::resetLangStrings();
    // The strings are reset and loaded before the time-unit names read their entries from
    // LangStrings.
    LoadLangStrings();
    SetTimeUnitNames(LangStrings[51], LangStrings[52], LangStrings[53]);

    // Texts of the language chosen before go back to their design values first.
    QList<QObject *> texts = withDescendants(this);
    QWidget *notes = notesWindow();
    if (notes)
        texts += withDescendants(notes);
    // Revert comes before Snapshot, so the snapshot holds design texts and not the previous
    // language's.
    FTranslationUndo->Revert();
    FTranslationUndo->Snapshot(texts);
    const QString caption = QStringLiteral("Caption");
    const QString hint = QStringLiteral("Hint");
    TranslateProperty(this, lang, QStringLiteral("Form1.Captions"), caption, true);
    TranslateProperty(this, lang, QStringLiteral("Form1.Hints"), hint, false);
    TranslateProperty(this, lang, QStringLiteral("Form1.MenuHints"), hint, false);
    TranslateProperty(this, lang, QStringLiteral("Form1.Commands"), caption, false);
    TranslateProperty(this, lang, QStringLiteral("Form1.MenuItems"), caption, true);
    TranslateProperty(this, lang, QStringLiteral("Form1.AHints"), hint, false);
    if (notes)
        TranslateProperty(notes, lang, QStringLiteral("NotesFrm.Menus"), caption, false);
    // Composed texts join translated pieces, so they come after every section has been applied.
    ApplyComposedTexts();
    orvanta::lang::LoadGreyedHints(lang);
    // Recorded once every text of this language is in place, so the next change of language can
    // revert them.
    FTranslationUndo->Record();

    // The jingle hint comes from the file, not from the button, whose hint the jingle routine rewrites.
    orvanta::IniFile ini;
    const QString section = QStringLiteral("Form1.Hints");
    const QString key = QStringLiteral("tbj1");
    // With no language file, or no tbj1 key in it, the built-in English format is used.
    JingleHintFormat = ini.load(lang) && ini.hasKey(section, key)
                           ? orvanta::dequoteCaption(ini.readString(section, key))
                           : QString::fromLatin1(DesignJingleHint);
    // Rebuilds the jingle hints with the new format.
    CheckJingles();
    TranslateLogColumns(lang);
    UpdateCaption();
    RightJustifyMenus();
}

void TForm1::ApplyComposedTexts()
{
    using orvanta::lang::TTextProp;
    // Each entry joins its source's text, a joiner and, optionally, a second source's caption, and
    // writes the result into the target. With no source named, the target is its own source. An
    // entry whose components cannot all be found is skipped.
    for (const orvanta::lang::TComposedText &t : orvanta::lang::ComposedTexts()) {
        QObject *target = orvanta::findComponent(this, QString::fromLatin1(t.Target));
        QObject *source = t.Source ? orvanta::findComponent(this, QString::fromLatin1(t.Source)) : target;
        QObject *source2 = t.Source2 ? orvanta::findComponent(this, QString::fromLatin1(t.Source2)) : nullptr;
        if (!target || !source || (t.Source2 && !source2))
            continue;
        QString text = textOf(source, t.SourceProp) + QString::fromLatin1(t.Joiner);
        if (source2)
            text += textOf(source2, TTextProp::Caption);
        setTextOf(target, t.TargetProp, text);
    }
    // The "User" menu keeps the name of the user logged in.
    const TUACUser *user = UAC::CurrentUser();
    if (QMenu *menu = ShellMenus->mnUser)
        menu->setTitle(UserMenuCaption(User1->text(), user ? user->Username : QString()));
    if (dmPlayer)
        if (ITrayIcon *tray = dmPlayer->TrayIcon())
            tray->SetExitCaption(ShellMenus->N20->text());
    // The log menu's "Open file location" as the playing playlist's own item says it.
    auto *openLocation = findChild<QAction *>(QStringLiteral("Openfilelocation1"));
    const int playing = PlaybackControl ? PlaybackControl->CurPlaylistIdx() : -1;
    // Done only while a playlist is playing, since the index is -1 otherwise.
    if (openLocation && playing >= 0)
        if (TPlaylistPageView *view = FPageHost->View(playing))
            if (auto *own = view->findChild<QAction *>(QStringLiteral("Opencontainingfolder1")))
                openLocation->setText(own->text());
}

void TForm1::TranslateLogColumns(const QString &ALangFile)
{
    // Every column the list defines, also while no log is attached (the model then has no columns).
    if (FDesignLogColumns.isEmpty())
        for (int i = 0; i < lcCount; ++i)
            FDesignLogColumns << MainStatus->LogModel->headerData(i, Qt::Horizontal).toString();
    TMzMemIniFile ini;
    ini.load(ALangFile);
    // Column i is read from key "c" plus i of "Log.Columns", for example c2 for the third column.
    // A missing key keeps the design header.
    for (int i = 0; i < FDesignLogColumns.size(); ++i)
        MainStatus->LogModel->setHeaderData(i, Qt::Horizontal,
                                ini.ReadString(QStringLiteral("Log.Columns"), u'c' + QString::number(i),
                                               FDesignLogColumns.at(i)));
}

void TForm1::UpdateCaption()
{
    orvanta::lang::TCaptionParts parts;
    parts.Title = BaseCaption;
    // Only a real playlist tab adds its file to the caption.
    if (const TPlaylistTab *tab = DisplayedPlaylistTab(); tab && tab->TabType == ttPlaylist)
        parts.PlaylistFile = tab->FileName;
    const ISchedulerServices *scheduler = orvanta::SchedulerServices();
    if (scheduler) {
        parts.LastEventTitle = scheduler->LastEventTitle();
        parts.ScheduleFile = scheduler->CurrentScheduleFile();
    }
    parts.ProfileFile = ProfileFileName;
    Set_Caption(orvanta::lang::ComposeCaption(parts));
    // The switch panels are refreshed with the caption.
    MainStatus->UpdateSwitchPanels();
}

void TForm1::Set_Caption(const QString &S)
{
    // ComposeCaption may leave empty parts, and CollapseCaptionBlanks runs over the result before
    // it becomes the title.
    setWindowTitle(orvanta::lang::CollapseCaptionBlanks(S));
    Profiles->lbProfile->setText(GetTitleFromFileName(ProfileFileName));
    if (dmPlayer)
        dmPlayer->UpdateTrayHint(OnAir->NPBar->Title());
}

void TForm1::RightJustifyMenus()
{
    QMenuBar *bar = menuBar();
    // The style is installed only once and found again by name. setStyle does not take ownership,
    // so the style is parented to the bar.
    if (!bar->findChild<QStyle *>(QStringLiteral("RightJustifyStyle"), Qt::FindDirectChildrenOnly)) {
        auto *style = new TRightJustifyStyle();
        style->setObjectName(QStringLiteral("RightJustifyStyle"));
        style->setParent(bar);
        bar->setStyle(style);
    }
    // The user menu and the update notice, in that order, at the bar's right end.
    QList<QAction *> right;
    if (QMenu *menu = ShellMenus->mnUser)
        right << menu->menuAction();
    // The update notice moves only if it is already on the bar.
    if (auto *update = findChild<QAction *>(QStringLiteral("UpdateAvailable")); update && bar->actions().contains(update))
        right << update;
    auto *separator = bar->findChild<QAction *>(QStringLiteral("RightJustify"), Qt::FindDirectChildrenOnly);
    if (!separator) {
        separator = new QAction(bar);
        separator->setObjectName(QStringLiteral("RightJustify"));
        separator->setSeparator(true);
    }
    // Taking the separator and the right-hand items out and then appending them puts them last, as
    // separator, user menu and update. Repeated calls therefore keep that order.
    bar->removeAction(separator);
    for (QAction *a : right)
        bar->removeAction(a);
    bar->addAction(separator);
    bar->addActions(right);
}
