// Every entry of every menu of the running program, walked in turn as an operator would click them: the
// menu bar, the main tab strip's menus (its "+" and each tab's menu) and the buttons' menus, the list taken
// from the menus themselves. Whatever an entry opens is looked at and closed again; questions are answered
// No or Cancel. The walk fails on an entry that does nothing although it is not greyed, on a greyed entry
// that does not say why, on an error box, on Russian text in any window it opened and on a dialog that needs
// a horizontal scroll bar at its own size.

#include "app/startup/tag_edit_init.h"
#include "app/ui/broadcast_install.h"
#include "mainwindow/ui/plmain_stages.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/frm_myinputquery.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/shutdown_flag.h"
#include "core/util/startup_log.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "no_sound_cards.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "test_env.h"
#include "test_files.h"
#include "tone_wav_util.h"

#include "main_window_harness.h"
#include "recording_boxes.h"
#include "wait.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace window_walk {

bool hasCyrillic(const QString &AText)
{
    for (const QChar c : AText)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x052F)
            return true;
    return false;
}

QString plain(QString AText)
{
    return AText.remove(QLatin1Char('&'));
}

void closePopups()
{
    for (int i = 0; i < 10; ++i) {
        QWidget *p = QApplication::activePopupWidget();
        if (!p)
            return;
        p->close();
    }
}

// The boxes the program shows: recorded, and answered with the button that changes nothing.
// Refuses what can be refused, so the walk never starts what a box warns about.
int walkAnswer(int AFlags)
{
    switch (AFlags & orvanta::MB_TYPEMASK) {
    case orvanta::MB_YESNO: return orvanta::IDNO;
    case orvanta::MB_YESNOCANCEL:
    case orvanta::MB_OKCANCEL:
    case orvanta::MB_RETRYCANCEL: return orvanta::IDCANCEL;
    case orvanta::MB_ABORTRETRYIGNORE: return orvanta::IDABORT;
    default: return orvanta::IDOK;
    }
}

// What the desktop was asked to open, instead of opening it.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public Q_SLOTS:
    void open(const QUrl &AUrl) { Urls << AUrl; }
};

// The texts a window shows: its title, and the texts of its visible controls, actions and items (with
// AAll, of the hidden ones too: the pages not shown yet).
QStringList shownTexts(QWidget *AWindow, bool AAll = false)
{
    QStringList out{AWindow->windowTitle()};
    const auto add = [&out](const QObject *AObject, const QString &AText) {
        if (!AText.isEmpty())
            out << AObject->objectName() + QStringLiteral(": ") + AText;
    };
    QList<QWidget *> widgets = AWindow->findChildren<QWidget *>();
    widgets.prepend(AWindow);
    for (QWidget *w : widgets) {
        if (w != AWindow && !AAll && !w->isVisibleTo(AWindow))
            continue;
        for (const char *prop : {"text", "title", "placeholderText", "toolTip"}) {
            const QVariant v = w->property(prop);
            if (v.metaType().id() == QMetaType::QString)
                add(w, v.toString());
        }
        for (QAction *a : w->actions())
            if (a->isVisible())
                add(a, a->text());
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        if (auto *bar = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < bar->count(); ++i)
                add(w, bar->tabText(i));
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *m = view->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                add(w, m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < std::min(m->rowCount(), 50); ++r)
                    add(w, m->data(m->index(r, c)).toString());
            }
        }
    }
    for (QMenu *menu : AWindow->findChildren<QMenu *>()) {
        add(menu, menu->title());
        for (QAction *a : menu->actions())
            if (a->isVisible() || AAll)
                add(a, a->text());
    }
    return out;
}

// Looks at every window that appears and closes it again: modal ones first, the topmost first.
class WindowInspector : public QObject
{
public:
    struct TSeen
    {
        QString Title;
        QString Class;
        QStringList Cyrillic;
        bool HorizontalScroll = false;
        bool ErrorBox = false;
    };

    explicit WindowInspector(QWidget *AMain, QString AShotDir) : FMain(AMain), FShotDir(std::move(AShotDir))
    {
        FTimer.setInterval(25);
        connect(&FTimer, &QTimer::timeout, this, &WindowInspector::Tick);
        FTimer.start();
    }
    // The windows showing now belong to the scene, not to the next entry.
    void TakeBaseline()
    {
        FBaseline.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                FBaseline.insert(w);
        FFirstSeen.clear();
    }
    bool Pending() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (isNew(w))
                return true;
        return false;
    }
    QString Entry;
    QList<TSeen> Opened;

private:
    bool isNew(QWidget *w) const
    {
        return w->isVisible() && w != FMain && !qobject_cast<QMenu *>(w) && !FBaseline.contains(w) &&
               !(w->windowType() == Qt::ToolTip);
    }
    void Tick()
    {
        QWidget *target = nullptr;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && isNew(modal))
            target = modal;
        if (!target)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (isNew(w) && !(QApplication::activeModalWidget() && w != QApplication::activeModalWidget())) {
                    target = w;
                    break;
                }
        if (!target)
            return;
        // Laid out and painted once before it is looked at.
        if (!FFirstSeen.contains(target)) {
            FFirstSeen.insert(target, 0);
            return;
        }
        if (++FFirstSeen[target] < 8)
            return;
        FFirstSeen.remove(target);
        Inspect(target);
        Close(target);
    }
    void Inspect(QWidget *AWindow)
    {
        TSeen seen;
        seen.Title = AWindow->windowTitle();
        seen.Class = QString::fromLatin1(AWindow->metaObject()->className());
        for (const QString &t : shownTexts(AWindow))
            if (hasCyrillic(t))
                seen.Cyrillic << t;
        if (qobject_cast<QDialog *>(AWindow))
            for (QScrollBar *bar : AWindow->findChildren<QScrollBar *>())
                if (bar->orientation() == Qt::Horizontal && bar->isVisibleTo(AWindow) && bar->maximum() > 0)
                    seen.HorizontalScroll = true;
        if (auto *box = qobject_cast<QMessageBox *>(AWindow))
            seen.ErrorBox = box->icon() == QMessageBox::Critical;
        const QString name = QStringLiteral("walk_%1_%2").arg(++FShots, 3, 10, QLatin1Char('0')).arg(seen.Class);
        QDir().mkpath(FShotDir);
        AWindow->grab().save(FShotDir + QLatin1Char('/') + name + QStringLiteral("@1x.png"), "PNG");
        Opened << seen;
    }
    void Close(QWidget *AWindow)
    {
        QPointer<QWidget> w(AWindow);
        if (auto *d = qobject_cast<QDialog *>(AWindow))
            d->reject();
        else
            AWindow->close();
        if (w && w->isVisible())
            w->hide();
    }

    QWidget *FMain;
    QString FShotDir;
    QTimer FTimer;
    QSet<QWidget *> FBaseline;
    QHash<QWidget *, int> FFirstSeen;
    int FShots = 0;
};

class WindowWalk : public orvanta::test::MainWindowHarness
{
protected:
    void fault(const QString &AEntry, const std::string &AWhat) { ADD_FAILURE() << AEntry.toStdString() << ": " << AWhat; }
    void SetUp() override
    {
        // What the build installed beside the program: the language files and the shipped data.
        openRunningProgram(QStringLiteral("walk"),
                           {QStringLiteral("Lang"), QStringLiteral("Templates"), QStringLiteral("Presets"),
                            QStringLiteral("Style"), QStringLiteral("Help")},
                           // A microphone set up (the walk never switches it on), so that the MIC buttons and
                           // their menu show.
                           [](TSystemIni &AIni) { AIni.Inputs->Items(0)->Method = 0; });
        if (HasFatalFailure())
            return;

        Music = orvanta::test::makeScratchDir(QStringLiteral("walk-music")) + QLatin1Char('/');
        QByteArray m3u("#EXTM3U\r\n");
        for (const char *name : {"Alpha", "Beta"}) {
            writeTone(Music + QLatin1String(name) + QStringLiteral(".wav"), 4.0);
            m3u += (Music + QLatin1String(name)).toUtf8() + ".wav\r\n";
        }
        writeFile(Music + QStringLiteral("list.m3u"), m3u);

        Boxes.OnBox = [](const QString &, const QString &, int AFlags) { return walkAnswer(AFlags); };
        startRunningWindow({QStringLiteral("list"), Music + QStringLiteral("list.m3u")});
        // The settings windows, installed as the program installs them.
        SettingsWindows = std::make_unique<TSettingsSubDialogs>(
            [this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
        Form->resize(1280, 800);
        Form->show();
        ASSERT_TRUE(orvanta::test::settleIdleUntil([this] { return runningStagesDone(); }, 20000));
        for (const QString &scheme : {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("mailto")})
            QDesktopServices::setUrlHandler(scheme, &Urls, "open");
    }
    void TearDown() override
    {
        for (const QString &scheme : {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("mailto")})
            QDesktopServices::unsetUrlHandler(scheme);
        MainWindowHarness::TearDown();
    }
    void windowClosed() override { SettingsWindows.reset(); }

    // What the main window shows of its state: which controls are visible, the checks, the current pages
    // and tabs, the focus, the playlists' lengths and the player's state. Clocks and meters are left out.
    QString signature() const
    {
        QStringList parts;
        QList<QWidget *> widgets = Form->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            if (!w->isVisibleTo(Form.get()))
                continue;
            parts << w->objectName();
            if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
                parts << (b->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
            if (auto *t = qobject_cast<QTabWidget *>(w))
                parts << QString::number(t->currentIndex());
            if (auto *s = qobject_cast<QStackedWidget *>(w))
                parts << QString::number(s->currentIndex());
            if (auto *t = qobject_cast<TqvSmartTabs *>(w))
                parts << QString::number(t->Count()) << QString::number(t->ActiveTab()) << QString::number(t->ActiveTab2());
            if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
                parts << QString::number(v->model()->rowCount());
                if (v->selectionModel())
                    parts << QStringLiteral("sel") + QString::number(v->selectionModel()->selectedIndexes().size());
            }
        }
        // Every playlist's order and played marks.
        for (TPlaylist *list : TPlaylist::AllPlaylists())
            for (int i = 0; i < list->Count(); ++i)
                parts << QString::number(quintptr(list->GetPlaylistItem(i)), 16) +
                             (list->GetPlaylistItem(i)->Played ? QStringLiteral("p") : QString());
        for (QAction *a : Form->findChildren<QAction *>())
            if (a->isCheckable())
                parts << a->objectName() + (a->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
        if (QWidget *f = QApplication::focusWidget())
            parts << QStringLiteral("focus:") + f->objectName();
        if (MainPlayer)
            parts << QString::number(int(MainPlayer->PlaybackState()));
        parts << QString::number(Form->isFullScreen()) << QString::number(Form->isMaximized());
        return parts.join(u'|');
    }

    // The files of the walk's own music folder (the playlist it loaded among them), with their times.
    QHash<QString, QDateTime> musicFiles() const
    {
        QHash<QString, QDateTime> out;
        for (const QFileInfo &fi : QDir(Music).entryInfoList(QDir::Files))
            out.insert(fi.fileName(), fi.lastModified());
        return out;
    }

    struct TOutcome
    {
        QString Entry;
        QString Result;
    };

    // Triggers one entry and records what it did. AReopen puts the menu's context back (the tab acted on).
    void runEntry(const QString &AEntry, QAction *AAction, const std::function<void()> &AReopen)
    {
        closePopups();
        Inspector->TakeBaseline();
        Inspector->Opened.clear();
        const QString before = signature();
        const qsizetype boxes = Boxes.Texts.size();
        const qsizetype urls = Urls.Urls.size();
        const int tabs = Form->qvSmartTabs1->Count();
        const QHash<QString, QDateTime> files = musicFiles();
        const bool checkedBefore = AAction->isChecked();
        QActionGroup *group = AAction->actionGroup();
        QPointer<QAction> previous = group && group->isExclusive() ? group->checkedAction() : nullptr;
        QPointer<QAction> action(AAction);

        AAction->trigger();
        orvanta::test::settleIdleUntil([] { return false; }, 150);
        orvanta::test::settleIdleUntil([this] { return !Inspector->Pending(); }, 15000);
        orvanta::test::settleIdleUntil([] { return false; }, 50);

        QStringList did;
        for (const WindowInspector::TSeen &w : Inspector->Opened) {
            did << QStringLiteral("opens \"%1\" (%2)").arg(w.Title, w.Class);
            for (const QString &t : w.Cyrillic)
                fault(AEntry, "Russian text in \"" + w.Title.toStdString() + "\": " + t.toStdString());
            if (w.HorizontalScroll)
                fault(AEntry, "\"" + w.Title.toStdString() + "\" needs a horizontal scroll bar at its own size");
            if (w.ErrorBox)
                fault(AEntry, "error box \"" + w.Title.toStdString() + "\"");
        }
        for (qsizetype i = boxes; i < Boxes.Texts.size(); ++i) {
            const QString &text = Boxes.Texts[i];
            did << QStringLiteral("asks \"%1\"").arg(text.left(80));
            if ((Boxes.Flags[i] & orvanta::MB_ICONMASK) == orvanta::MB_ICONERROR)
                fault(AEntry, "error box \"" + text.toStdString() + "\"");
            if (hasCyrillic(text) || hasCyrillic(Boxes.Captions[i]))
                fault(AEntry, "Russian box \"" + text.toStdString() + "\"");
        }
        for (qsizetype i = urls; i < Urls.Urls.size(); ++i)
            did << QStringLiteral("opens on the desktop %1").arg(Urls.Urls[i].toString());
        const bool toggled = action && action->isCheckable() &&
                             (action->isChecked() != checkedBefore || (group && group->checkedAction() != previous.data()));
        if (toggled)
            did << QStringLiteral("switches %1").arg(action->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        // A checked choice among exclusive ones (a radio entry) chosen again keeps what is chosen: it says so
        // by its check, and that is what it does.
        if (!toggled && action && action->isCheckable() && checkedBefore && action->isChecked() && group &&
            group->isExclusive() && group->checkedAction() == action.data())
            did << QStringLiteral("is the current choice");
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (musicFiles().value(it.key()) != it.value())
                did << QStringLiteral("writes %1").arg(it.key());
        if (signature() != before)
            did << QStringLiteral("changes the main window");
        if (Form->qvSmartTabs1->Count() != tabs)
            did << QStringLiteral("changes the tabs");
        if (did.isEmpty())
            fault(AEntry, "does nothing and is not greyed");
        Log << TOutcome{AEntry, did.join(QStringLiteral("; "))};
        std::printf("walk: %s: %s\n", qPrintable(AEntry), qPrintable(Log.last().Result));
        std::fflush(stdout);

        // Put a switched setting back, so the next entries meet the window as it was.
        if (toggled && action) {
            if (previous && previous.data() != action.data())
                previous->trigger();
            else if (!group || !group->isExclusive())
                action->trigger();
            orvanta::test::settleIdleUntil([] { return false; }, 100);
            orvanta::test::settleIdleUntil([this] { return !Inspector->Pending(); }, 15000);
        }
        ASSERT_TRUE(Form->isVisible()) << AEntry.toStdString() << " closed the main window";
        ASSERT_EQ(ExitMode, 0) << AEntry.toStdString() << " set the program to end";
        if (AReopen)
            closePopups();
    }

    // Walks the entries of AMenu; AReopen brings the menu's context back before each entry.
    void walkMenu(QMenu *AMenu, const QString &APath, const std::function<void()> &AReopen)
    {
        const auto reopen = [AMenu, AReopen] {
            if (AReopen)
                AReopen();
            Q_EMIT AMenu->aboutToShow();
        };
        reopen();
        const qsizetype n = AMenu->actions().size();
        for (qsizetype k = 0; k < n; ++k) {
            reopen();
            const QList<QAction *> actions = AMenu->actions();
            if (k >= actions.size())
                break;
            QAction *a = actions[k];
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString entry = APath + QStringLiteral(" > ") + plain(a->text());
            if (!a->isEnabled()) {
                // Greyed says why, in its tool tip or status tip.
                const QString why = a->toolTip() != plain(a->text()).trimmed() ? a->toolTip() : a->statusTip();
                if (why.trimmed().isEmpty())
                    fault(entry, "is greyed without a hint saying why");
                Log << TOutcome{entry, QStringLiteral("greyed: ") + why};
                std::printf("walk: %s: %s\n", qPrintable(entry), qPrintable(Log.last().Result));
                continue;
            }
            if (QMenu *sub = a->menu()) {
                walkMenu(sub, entry, reopen);
                continue;
            }
            runEntry(entry, a, AReopen);
            if (HasFatalFailure())
                return;
        }
        closePopups();
    }

    QMenu *popupAfter(const std::function<void()> &AClick)
    {
        closePopups();
        AClick();
        orvanta::test::settleIdleUntil([] { return false; }, 30);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    void addTab(const char *AAction)
    {
        auto *add = Form->pmAddPlaylist->findChild<QAction *>(QLatin1String(AAction));
        ASSERT_NE(add, nullptr);
        orvanta::test::whenModal<TRenameFrm>([](TRenameFrm &ADlg) { ADlg.btOK()->click(); });
        add->trigger();
        orvanta::test::settleIdleUntil([] { return false; }, 100);
    }

    QString Music;
    UrlCatcher Urls;
    std::unique_ptr<TSettingsSubDialogs> SettingsWindows;
    std::unique_ptr<WindowInspector> Inspector;
    QList<TOutcome> Log;
};

} // namespace window_walk

using namespace window_walk;

TEST_F(WindowWalk, EveryMenuEntryOpensSomethingInEnglish)
{
    // A web page and a cart wall beside the playlist, so that every kind of tab has its menu walked.
    const int startTabs = Form->qvSmartTabs1->Count();
    addTab("Addwebbrowser1");
    addTab("Addcartmachine1");
    ASSERT_EQ(Form->qvSmartTabs1->Count(), startTabs + 2);
    // The menus act on the playlist shown.
    QTest::mouseClick(Form->qvSmartTabs1, Qt::LeftButton, {}, Form->qvSmartTabs1->TabRect(0).center());
    orvanta::test::settleIdleUntil([] { return false; }, 100);
    TPlaylist *walked = Form->PlaylistPage()->Playlist();
    const int playlistLength = walked->Count();
    ASSERT_GT(playlistLength, 0);

    Inspector = std::make_unique<WindowInspector>(
        Form.get(), QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
    for (QWidget *w : QApplication::topLevelWidgets())
        for (const QString &t : w->isVisible() ? window_walk::shownTexts(w) : QStringList())
            EXPECT_FALSE(window_walk::hasCyrillic(t)) << w->objectName().toStdString() << ": " << t.toStdString();

    // The menu bar.
    for (QAction *top : Form->menuBar()->actions())
        if (QMenu *menu = top->menu(); menu && top->isVisible()) {
            walkMenu(menu, plain(menu->title()), {});
            if (HasFatalFailure())
                return;
        }

    // The main tab strip: its "+" and the menu of each tab.
    TqvSmartTabs *strip = Form->qvSmartTabs1;
    const auto clickAdd = [strip] {
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->AddButtonPolygon().boundingRect().center());
    };
    if (QMenu *add = popupAfter(clickAdd)) {
        walkMenu(add, QStringLiteral("tab strip +"), [this, clickAdd] { popupAfter(clickAdd); });
    } else {
        ADD_FAILURE() << "the tab strip's + opens no menu";
    }
    for (int i = 0; i < strip->Count() && !HasFatalFailure(); ++i) {
        const auto rightClick = [strip, i] {
            QTest::mouseClick(strip, Qt::RightButton, {}, strip->TabRect(i).center());
        };
        QMenu *menu = popupAfter(rightClick);
        ASSERT_NE(menu, nullptr) << "tab " << i;
        walkMenu(menu, QStringLiteral("tab %1 \"%2\"").arg(i).arg(strip->Captions().value(i)),
                 [this, rightClick] { popupAfter(rightClick); });
    }

    // The buttons' menus: the drop-down menus, and those a real right click on a button (or on any other
    // single control that asks for a menu of its own, like a level meter) opens. Lists and tab strips have
    // their own menus, panels hold controls rather than being one: they are left out.
    QSet<QString> walkedMenus;
    const auto menuKey = [](QMenu *AMenu) {
        QStringList texts{AMenu->objectName()};
        for (QAction *a : AMenu->actions())
            texts << a->text();
        return texts.join(u'|');
    };
    const auto inList = [this](QWidget *AWidget) {
        for (QWidget *p = AWidget; p && p != Form.get(); p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<TqvSmartTabs *>(p))
                return true;
        return false;
    };
    int buttonMenus = 0;
    // The FX page holds the level meter: shown as the operator shows it (View > FX).
    QAction *fxPage = Form->findChild<QAction *>(QStringLiteral("FX1"));
    ASSERT_NE(fxPage, nullptr);
    fxPage->trigger();
    orvanta::test::settleIdleUntil([] { return false; }, 100);
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        if (HasFatalFailure())
            return;
        if (!w->isVisibleTo(Form.get()) || w->window() != Form.get() || w->width() < 2 || w->height() < 2 || inList(w))
            continue;
        const bool button = qobject_cast<QAbstractButton *>(w) || w->inherits("TMzButton") || w->inherits("TMzButton2");
        if (!button && (w->contextMenuPolicy() != Qt::CustomContextMenu ||
                        !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()))
            continue;
        const QString name = QStringLiteral("button %1").arg(w->objectName());
        QMenu *own = nullptr;
        if (auto *tool = qobject_cast<QToolButton *>(w))
            own = tool->menu();
        else if (auto *push = qobject_cast<QPushButton *>(w))
            own = push->menu();
        if (own) {
            if (!walkedMenus.contains(menuKey(own))) {
                walkedMenus.insert(menuKey(own));
                ++buttonMenus;
                walkMenu(own, name, {});
            }
            continue;
        }
        // Only what the mouse reaches: a control covered by another is not clicked through it.
        if (QWidget *hit = Form->childAt(w->mapTo(Form.get(), w->rect().center())); hit != w && !w->isAncestorOf(hit)) {
            std::printf("walk: %s is covered by %s\n", qPrintable(name), hit ? qPrintable(hit->objectName()) : "nothing");
            continue;
        }
        QPointer<QWidget> target(w);
        const auto rightClick = [this, target] {
            if (!target || !target->isVisible())
                return;
            // Through the window, as the desktop delivers it: the press opens a context menu, the release
            // reaches the control too.
            const QPoint at = target->mapTo(Form.get(), target->rect().center());
            QTest::mouseClick(Form->windowHandle(), Qt::RightButton, {}, at);
        };
        QMenu *menu = popupAfter(rightClick);
        if (!menu)
            continue;
        const QString key = menuKey(menu);
        if (walkedMenus.contains(key)) {
            closePopups();
            continue;
        }
        walkedMenus.insert(key);
        ++buttonMenus;
        // A menu made for each opening (the tool bar's own) is kept for the walk instead of made again.
        if (menu->testAttribute(Qt::WA_DeleteOnClose)) {
            menu->setAttribute(Qt::WA_DeleteOnClose, false);
            walkMenu(menu, name, {});
            menu->deleteLater();
            continue;
        }
        walkMenu(menu, name, [this, rightClick] { popupAfter(rightClick); });
    }
    // The MIC, the level meters, repeat and break at least.
    EXPECT_GE(buttonMenus, 4);
    walkedMenus.clear();

    // Questions answered No or Cancel changed nothing.
    EXPECT_EQ(Form->qvSmartTabs1->Count(), startTabs + 2);
    EXPECT_EQ(walked->Count(), playlistLength);
}

TEST_F(WindowWalk, EveryPageOfTheSettingsDialogIsEnglish)
{
    QStringList russian;
    bool seen = false;
    orvanta::test::whenModal<QDialog>([&](QDialog &ADlg) {
        seen = ADlg.objectName() == QLatin1String("frmSettings");
        for (const QString &t : window_walk::shownTexts(&ADlg, true))
            if (window_walk::hasCyrillic(t))
                russian << t;
        ADlg.reject();
    });
    Form->ShellMenus->aSettings->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(russian, QStringList());
}

#include "window_walk_test.moc"
