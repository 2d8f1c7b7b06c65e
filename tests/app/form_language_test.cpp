// Every form and frame of the program takes its texts from the English language file. The widget classes
// are found by scanning the sources, so a new window cannot be left out silently: each translates itself
// (its source or its base's calls the translation), or says why it has no section of its own. The forms of
// the table are created, shown, and their named captions and hints compared with a marked copy of
// Lang/En/lang.ini; no Cyrillic may show.

#include "app/ui/frm_about.h"
#include "app/ui/frm_sendbugreports.h"
#include "audio/ui/prelisten_form.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "frames/ui/fr_dspmanager.h"
#include "frames/ui/frm_auxsettings.h"
#include "frames/ui/frm_dspcompressor.h"
#include "frames/ui/frm_dspeq.h"
#include "frames/ui/frm_dspeqbands.h"
#include "frames/ui/frm_dsplist.h"
#include "frames/ui/frm_pluginfolders.h"
#include "frames/ui/frm_resizecart.h"
#include "library/ui/fr_fileinfo.h"
#include "library/ui/frm_tagdelete.h"
#include "library/ui/frm_taglist.h"
#include "player/ui/backup/fr_backup_progress.h"
#include "player/ui/items/repeat_dialogs.h"
#include "player/ui/items/special_item_dialogs.h"
#include "player/ui/items/teaser_settings_dialog.h"
#include "remote/ui/frm_uacchangeuser.h"
#include "scheduler/ui/frm_event.h"
#include "scheduler/ui/frm_eventactions.h"
#include "scheduler/ui/frm_fillers.h"
#include "scheduler/ui/frm_hours.h"
#include "settingsui/debug/debug_texts.h"
#include "settingsui/ui/frm_advancedsettings.h"
#include "settingsui/ui/frm_autoexec.h"
#include "settingsui/ui/frm_database.h"
#include "settingsui/ui/frm_debug.h"
#include "settingsui/ui/frm_defaultartwork.h"
#include "settingsui/ui/frm_ft_bed.h"
#include "settingsui/ui/frm_ftselect.h"
#include "settingsui/ui/frm_micbed.h"
#include "settingsui/ui/frm_sidechain.h"
#include "settingsui/ui/frm_startupoptions.h"
#include "test_env.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Put in front of every value of the marked language copy, so a text beginning with it was read
// from that file.
const QString Marker = QStringLiteral("\u00bb");

QString sourcePath(const QString &ARel)
{
    // ORVANTA_SOURCE_DIR is a string literal that joins with "/" at compile time, giving paths
    // into the source tree.
    return QStringLiteral(ORVANTA_SOURCE_DIR "/") + ARel;
}

QString readText(const QString &AFile)
{
    QFile f(AFile);
    // An unreadable file reads as empty text. SetUp asserts on that, and the source scans treat it
    // as "no translation call".
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The English file with every caption marked: a widget showing a marked text took it from the file.
QString markedLanguageFile(const QString &AText)
{
    QStringList out;
    QString section;
    for (const QString &line : AText.split(u'\n')) {
        const QString l = line.trimmed();
        // Section headers pass through unchanged and set the section that the following key lines
        // belong to.
        if (l.startsWith(u'[')) {
            section = l;
            out << line;
            continue;
        }
        const int eq = line.indexOf(u'=');
        // Lines of [Strings], comments starting with ';', and lines with no '=' or a leading '='
        // pass through unmarked.
        if (section == QLatin1StringView("[Strings]") || l.startsWith(u';') || eq <= 0) {
            out << line;
            continue;
        }
        // Drops the '\r' of a CRLF line so a quoted value still ends in its quote.
        QString value = line.mid(eq + 1);
        if (value.endsWith(u'\r'))
            value.chop(1);
        // In a quoted value the marker goes inside the opening quote: Caption='OK' becomes
        // Caption=' + marker + OK'. An unquoted OK becomes marker + OK.
        const bool quoted = value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'');
        out << line.left(eq + 1) + (quoted ? QStringLiteral("'") + Marker + value.mid(1) : Marker + value);
    }
    return out.join(u'\n');
}

QStringList sectionNames(const QString &AText)
{
    QStringList names;
    // With MultilineOption, ^ and $ match at each line, so "[About.Captions]" yields
    // About.Captions. Trailing whitespace, including '\r', is allowed.
    static const QRegularExpression re(QStringLiteral("^\\[(.+)\\]\\s*$"), QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(AText); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

bool hasCyrillic(const QString &AText)
{
    // Only the basic Cyrillic block, U+0400 to U+04FF, is checked.
    for (const QChar c : AText)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

bool hasLetter(const QString &AText)
{
    // Texts with no letter, such as figures, punctuation or empty strings, are not treated as
    // captions.
    for (const QChar c : AText)
        if (c.isLetter())
            return true;
    return false;
}

bool isFrame(const QObject *AObject)
{
    // A widget counts as a frame when its dynamic property orvantaFrame is true.
    return AObject->isWidgetType() && AObject->property("orvantaFrame").toBool();
}

// The objects of AForm that its own language section reaches: not the insides of frames.
void collectOwn(QObject *AContainer, QList<QObject *> &AOut)
{
    // A frame is collected itself, but its children are not; their texts belong to the frame's own
    // section.
    for (QObject *child : AContainer->children()) {
        AOut << child;
        if (!isFrame(child))
            collectOwn(child, AOut);
    }
}

// The caption a named object shows, as the translation reaches it; an edit's text is the operator's.
QString captionOf(const QObject *AObject)
{
    // An edit's text is typed by the operator, so it is never a caption.
    if (qobject_cast<const QLineEdit *>(AObject))
        return {};
    if (auto *a = qobject_cast<const QAction *>(AObject); a && a->isSeparator())
        return {};
    // translatablePropertyName picks the property that carries the caption. An empty name means
    // the object has nothing to compare.
    const QByteArray prop = orvanta::translatablePropertyName(AObject, QStringLiteral("Caption"));
    return prop.isEmpty() ? QString() : AObject->property(prop.constData()).toString();
}

bool isData(const QStringList &AData, const QString &AName)
{
    // A trailing '*' makes a prefix match: "l_eq*" covers l_eq1, l_eq2 and so on. Other entries
    // must match exactly.
    for (const QString &d : AData)
        if (d.endsWith(u'*') ? AName.startsWith(d.chopped(1)) : AName == d)
            return true;
    return false;
}

// Every text an operator can read in AForm, for the Cyrillic check.
QStringList visibleTexts(QWidget *AForm)
{
    // The window title, then each own object's caption and tooltip, plus every combo item and tab
    // text. Texts inside frames are left out.
    QStringList texts{AForm->windowTitle()};
    QList<QObject *> all;
    collectOwn(AForm, all);
    for (QObject *o : all) {
        texts << captionOf(o);
        if (auto *w = qobject_cast<QWidget *>(o))
            texts << w->toolTip();
        if (auto *c = qobject_cast<QComboBox *>(o))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        if (auto *t = qobject_cast<QTabBar *>(o))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
    }
    return texts;
}

// Section names the English file's section the form reads from. Create builds a new form each time
// it is called.
struct TFormCase {
    const char *ClassName;
    const char *Section;
    std::function<std::unique_ptr<QWidget>()> Create;
    // Named widgets whose text is data the form fills in (values, names, versions), not a caption.
    QStringList Data;
    // A frame has no title of its own.
    bool Frame = false;
    // False leaves the form hidden during the check: the bug-report window starts sending when
    // shown, and the debug and prelisten windows fill their lines with live data.
    bool Show = true;
};

// Widget classes that have no language section of their own, and why. Every other widget class either is in
// the table below or translates itself (its source, or its base class's, calls the translation).
const QHash<QString, QString> &withoutSection()
{
    // Keys are widget class names, values the reasons; classes listed here skip both the table and
    // the self-translation check.
    static const QHash<QString, QString> list{
        {QStringLiteral("TForm1"), QStringLiteral("the main window: its Form1 sections, tested by the language window test")},
        {QStringLiteral("TSchedulerFr"), QStringLiteral("the scheduler page: translated with the main window")},
        {QStringLiteral("TStylePage"), QStringLiteral("a settings page: translated with the settings dialog")},
        {QStringLiteral("TFileTypesPage"), QStringLiteral("a settings page: translated with the settings dialog")},
        {QStringLiteral("TRenameFrm"), QStringLiteral("translated through the function its caller passes")},
        {QStringLiteral("TProgFrm"), QStringLiteral("its title and line are the encoding job's progress")},
        {QStringLiteral("TFrmVSTParam"), QStringLiteral("the plug-in's own parameter names and values")},
        {QStringLiteral("TCoverViewFrm"), QStringLiteral("a cover picture")},
        {QStringLiteral("TVideoWindowFrm"), QStringLiteral("a video picture")},
        {QStringLiteral("TCartButtonView"), QStringLiteral("a cart cell: the cart's title")},
        {QStringLiteral("TCartPanelView"), QStringLiteral("cart cells: the carts' titles")},
        {QStringLiteral("TColorPanel"), QStringLiteral("a colour swatch")},
        {QStringLiteral("TTagsList"), QStringLiteral("a control: tag chips")},
        {QStringLiteral("TMyTabSheet2"), QStringLiteral("a control: a tab page")},
        {QStringLiteral("TMzPageControl"), QStringLiteral("a control: tabs named by their owner")},
        {QStringLiteral("TMzPageControl2"), QStringLiteral("a control: tabs named by their owner")},
        {QStringLiteral("TqvSmartTabs"), QStringLiteral("a control: tabs named by their owner")},
        {QStringLiteral("TMzButton"), QStringLiteral("a control: a button captioned by its owner")},
        {QStringLiteral("TMzButton2"), QStringLiteral("a control: a button captioned by its owner")},
        {QStringLiteral("TMzChart"), QStringLiteral("a control: a chart")},
        {QStringLiteral("TMzHotKey"), QStringLiteral("a control: a hot key edit")},
        {QStringLiteral("TMzLevelGraph2"), QStringLiteral("a control: a level graph")},
        {QStringLiteral("TMzPanel"), QStringLiteral("a control: a panel")},
        {QStringLiteral("TMzProgressBar"), QStringLiteral("a control: a progress bar")},
        {QStringLiteral("TMzTrack"), QStringLiteral("a control: a slider")},
        {QStringLiteral("TNowPlayingBar"), QStringLiteral("a control: the playing track's text")},
    };
    return list;
}

class FormLanguage : public ::testing::Test
{
protected:
    // Saves and replaces the global folders and settings objects, then writes the marked English
    // copy under the scratch program folder as Lang/En/lang.ini. Forms built afterwards read their
    // texts from that copy.
    void SetUp() override
    {
        FOldData = DataFolder;
        FOldProgram = ProgramFolder;
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("forms_data")) + QLatin1Char('/');
        ProgramFolder = orvanta::test::makeScratchDir(QStringLiteral("forms_program")) + QLatin1Char('/');
        SystemIni = &Sys;
        PlayerIni = &Player;
        Profile = &Prof;
        // The unmarked English file from the source tree; it supplies the section names and the
        // text to mark.
        FEnglish = readText(sourcePath(QStringLiteral("src/app/shipped/Lang/En/lang.ini")));
        ASSERT_FALSE(FEnglish.isEmpty());
        QDir().mkpath(ProgramFolder + QStringLiteral("Lang/En"));
        QFile f(ProgramFolder + QStringLiteral("Lang/En/lang.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(markedLanguageFile(FEnglish).toUtf8());
    }
    void TearDown() override
    {
        // The global pointers are cleared before Sys, Player and Prof are destroyed, and the old
        // folders are put back.
        Profile = nullptr;
        PlayerIni = nullptr;
        SystemIni = nullptr;
        DataFolder = FOldData;
        ProgramFolder = FOldProgram;
    }

    TSystemIni Sys;
    TPlayerIni Player;
    TProfileStd Prof;
    QString FEnglish;
    // Passed by reference to the TSelectFTFrm factory, so it must outlive every form the table
    // creates.
    QStringList FSkip;

private:
    QString FOldData, FOldProgram;
};

// Each call builds a fresh table. Forms are made only when Create runs, so globals set in SetUp,
// such as DataFolder and PlayerIni, are read at that time.
std::vector<TFormCase> formCases(QStringList &ASkip)
{
    using orvanta::library::TFileInfoFr;
    using orvanta::scheduler::TEventFrm;
    using orvanta::scheduler::TFillersFrm;
    using orvanta::scheduler::TFrmRun;
    using orvanta::scheduler::THoursFrm;
    using orvanta::scheduler::TInsCommandFrm;
    // Fields go in order: class, section, factory, data names, Frame, Show. In Data, "@" exempts
    // the window title.
    return {
        {"TAboutFrm", "About.Captions", [] { return std::make_unique<TAboutFrm>(); },
         {"Label4", "Label12", "MzURLLabel1", "MzURLLabel2"}},
        // Showing it starts sending.
        {"TSendBugReportsFrm", "SendBugReports.Captions", [] { return std::make_unique<TSendBugReportsFrm>(); }, {},
         false, false},
        {"TEqDSPFrm", "Equalizer.Captions", [] { return std::make_unique<TEqDSPFrm>(); }, {"l_eq*"}},
        {"TDSPEqBandsFrm", "EqualizerBands.Captions", [] { return std::make_unique<TDSPEqBandsFrm>(); }, {}},
        {"TCompressorDSPFrm", "Compressor.Captions", [] { return std::make_unique<TCompressorDSPFrm>(); }, {"Label2"}},
        {"TDSPListFrm", "DSPAdd.Captions", [] { return std::make_unique<TDSPListFrm>(); }, {}},
        {"TPluginFoldersFrm", "PluginFolders.Captions", [] { return std::make_unique<TPluginFoldersFrm>(); }, {}},
        {"TDSPManagerFr", "DSPManager.Hints", [] { return std::make_unique<TDSPManagerFr>(nullptr); }, {}, true},
        {"TFileInfoFr", "FileInfo.Captions", [] { return std::make_unique<TFileInfoFr>(QString()); },
         {"mpinfo", "comm", "lbTagFileName", "PaintBox1"}, true},
        {"TTagListEditFrm", "TagList.Captions",
         [] {
             auto form = std::make_unique<TTagListEditFrm>(nullptr);
             // The tag file path lies in the scratch data folder, set for the test in SetUp.
             form->SetTagsFN(DataFolder + QStringLiteral("tags.txt"));
             return form;
         },
         {}},
        {"TTagDeleteFrm", "TagDelete.Captions", [] { return std::make_unique<TTagDeleteFrm>(nullptr); }, {}},
        {"TMySqlFrm", "MySQL.Captions", [] { return std::make_unique<TMySqlFrm>(); }, {}},
        {"TSQLiteFrm", "SQLite.Captions", [] { return std::make_unique<TSQLiteFrm>(); }, {}},
        {"TSidechainFrm", "Sidechain.Captions", [] { return std::make_unique<TSidechainFrm>(); }, {"Label2"}},
        {"TMicBedFrm", "MicBed.Captions", [] { return std::make_unique<TMicBedFrm>(); }, {}},
        {"TFileTypeBedFrm", "FileTypeBed.Captions", [] { return std::make_unique<TFileTypeBedFrm>(); }, {"Label2"}},
        {"TSelectFTFrm", "SelectFileType.Captions",
         [&ASkip] { return std::make_unique<TSelectFTFrm>(&ASkip); }, {}},
        {"TAdvancedSettingsFrm", "AdvancedSettings.Captions",
         [] { return std::make_unique<TAdvancedSettingsFrm>(PlayerIni, SystemIni, nullptr); }, {"Label1"}},
        {"TEventFrm", "Schedule.Captions", [] { return std::make_unique<TEventFrm>(QStringList()); },
         {"Label10", "Label13", "Panel1"}},
        // Its lines are figures the timer writes.
        {"TfrmDebug", "Debug.Captions", [] { return std::make_unique<TfrmDebug>(nullptr, nullptr); },
         {"Label*", "lb*"}, false, false},
        // Its title is the track's.
        {"TPrelistenForm", "Prelisten.Captions", [] { return std::make_unique<TPrelistenForm>(nullptr); },
         {"@", "lbTitle", "lbTime", "lbVolume"}, false, false},
        {"TBackupProgressFrm", "BackupProgress.Captions", [] { return std::make_unique<TBackupProgressFrm>(true); },
         {}, false, false},
        {"TStartupOptionsFrm", "StartupOptions.Captions", [] { return std::make_unique<TStartupOptionsFrm>(); }, {}},
        {"TAutoexecFrm", "AutoexecStartup", [] { return std::make_unique<TAutoexecFrm>(); }, {}},
        {"TDefaultArtworkFrm", "DefaultArtwork.Captions", [] { return std::make_unique<TDefaultArtworkFrm>(); }, {}},
        {"TResizeCartFrm", "CartResize", [] { return std::make_unique<TResizeCartFrm>(); }, {}},
        {"TAuxSettingsFrm", "Aux.Settings.Captions", [] { return std::make_unique<TAuxSettingsFrm>(); }, {}},
        {"TFillersFrm", "SweeperFrm.Captions", [] { return std::make_unique<TFillersFrm>(); }, {}},
        {"TInsCommandFrm", "AddCommand.Captions", [] { return std::make_unique<TInsCommandFrm>(); }, {}},
        {"TFrmRun", "Run.Captions", [] { return std::make_unique<TFrmRun>(); }, {}},
        {"THoursFrm", "Schedule.Hours", [] { return std::make_unique<THoursFrm>(); }, {}},
        {"TUACLogin", "UACLogin", [] { return std::make_unique<TUACLogin>(); }, {}},
        {"TTeaserSettingsFrm", "TeaserSettings.Captions", [] { return std::make_unique<TTeaserSettingsFrm>(*PlayerIni); },
         {}},
        {"TfrmRepeat", "TrackListRepeat.Captions", [] { return std::make_unique<TfrmRepeat>(*PlayerIni); }, {}},
        {"TMultipleArtistsFrm", "MultipleArtists", [] { return std::make_unique<TMultipleArtistsFrm>(*PlayerIni); },
         {}},
        {"TAddSayTimeFrm", "AddSayTime.Captions", [] { return std::make_unique<TAddSayTimeFrm>(); }, {}},
    };
}

struct TWidgetClass {
    // File is relative to src; Base is the first public base class named in the declaration.
    QString File, Base;
};

// The widget classes of the sources: classes derived, directly or through another one, from a window class.
QHash<QString, TWidgetClass> widgetClassesInSources()
{
    // Captures class and first public base: "class TAboutFrm : public QDialog" gives TAboutFrm and
    // QDialog. Forward declarations and non-public bases do not match.
    static const QRegularExpression re(
        QStringLiteral("\\bclass\\s+(\\w+)(?:\\s+final)?\\s*:\\s*public\\s+(\\w+)"));
    QHash<QString, TWidgetClass> all;
    const QDir src(sourcePath(QStringLiteral("src")));
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = readText(path);
        for (auto m = re.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            // A class name found in several files keeps the last one read, since insert replaces
            // the entry.
            all.insert(match.captured(1), {src.relativeFilePath(path), match.captured(2)});
        }
    }
    const QSet<QString> roots{QStringLiteral("QDialog"), QStringLiteral("QMainWindow"), QStringLiteral("QWidget"),
                              QStringLiteral("QFrame"), QStringLiteral("QTabWidget")};
    QHash<QString, TWidgetClass> widgets;
    for (auto i = all.cbegin(); i != all.cend(); ++i) {
        QString b = i.value().Base;
        // Follows bases found in the sources, up to ten steps, until a Qt window class is reached.
        // If X derives from Y and Y from QDialog, X is a widget after one step. A chain that
        // leaves the sources first does not count.
        for (int depth = 0; depth < 10 && !roots.contains(b) && all.contains(b); ++depth)
            b = all.value(b).Base;
        if (roots.contains(b))
            widgets.insert(i.key(), i.value());
    }
    return widgets;
}

// Whether the class's source, or that of a widget class it derives from, calls the translation.
bool translatesItself(const QHash<QString, TWidgetClass> &AClasses, const QString &AClass)
{
    // Follows the base chain while the base is itself a scanned widget class, checking each
    // class's source.
    for (QString c = AClass; AClasses.contains(c); c = AClasses.value(c).Base) {
        QString file = AClasses.value(c).File;
        if (file.endsWith(QLatin1StringView(".h")))
            file = file.chopped(2) + QStringLiteral(".cpp");
        const QString text = readText(sourcePath(QStringLiteral("src/") + file));
        if (text.contains(QLatin1StringView("TranslateCaptions(")) || text.contains(QLatin1StringView("TranslateProperty(")))
            return true;
    }
    return false;
}

TEST_F(FormLanguage, EveryWidgetClassIsTranslatedOrSaysWhyNot)
{
    QSet<QString> listed;
    for (const TFormCase &c : formCases(FSkip))
        listed << QString::fromLatin1(c.ClassName);
    const QHash<QString, TWidgetClass> classes = widgetClassesInSources();
    // A floor on the count, so a wrong source path that finds nothing fails here instead of
    // passing with nothing missing.
    EXPECT_GT(classes.size(), 100);
    QStringList missing;
    for (auto i = classes.cbegin(); i != classes.cend(); ++i) {
        if (withoutSection().contains(i.key()))
            continue;
        // Table entries count as covered; the next test checks them by showing the form.
        if (listed.contains(i.key()) || translatesItself(classes, i.key()))
            continue;
        missing << i.key() + QStringLiteral(" (") + i.value().File + u')';
    }
    // Each table entry must name a class found in the sources, so a renamed class fails here and
    // cannot stay in the table unchecked.
    for (const TFormCase &c : formCases(FSkip))
        EXPECT_TRUE(classes.contains(QString::fromLatin1(c.ClassName))) << c.ClassName << " is not in the sources";
    // Sorted so the failure message lists missing classes in a stable order.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "widget classes that neither translate themselves nor say why not:\n"
                                   << missing.join(u'\n').toStdString();
}

TEST_F(FormLanguage, EachFormShowsTheTextsOfItsSection)
{
    const QStringList sections = sectionNames(FEnglish);
    for (const TFormCase &c : formCases(FSkip)) {
        SCOPED_TRACE(c.ClassName);
        const QString section = QString::fromLatin1(c.Section);
        EXPECT_TRUE(sections.contains(section)) << "no section [" << c.Section << "]";
        // A new form for each case. The unique_ptr deletes it at the end of the loop body.
        std::unique_ptr<QWidget> form = c.Create();
        if (c.Show) {
            form->show();
            // Lets events queued by showing run before any text is read.
            QApplication::processEvents();
        }
        QStringList missing;
        // A window title must start with the marker unless the case is a frame or its Data holds
        // "@".
        if (!c.Frame && !c.Data.contains(QStringLiteral("@")) && !form->windowTitle().startsWith(Marker))
            missing << QStringLiteral("@=") + form->windowTitle();
        QList<QObject *> own;
        collectOwn(form.get(), own);
        for (QObject *o : own) {
            const QString text = captionOf(o);
            // Skips unnamed objects, Qt's internal qt_ children, letterless texts, texts that
            // already carry the marker and names listed as data.
            if (o->objectName().isEmpty() || o->objectName().startsWith(QLatin1StringView("qt_"))
                || !hasLetter(text) || text.startsWith(Marker) || isData(c.Data, o->objectName()))
                continue;
            missing << o->objectName() + u'=' + text;
        }
        for (QObject *o : own) {
            auto *w = qobject_cast<QWidget *>(o);
            // Tooltips go through the same checks as captions, except for the qt_ exclusion, and
            // are reported with a "(hint)" prefix.
            if (!w || o->objectName().isEmpty() || !hasLetter(w->toolTip()) || w->toolTip().startsWith(Marker)
                || isData(c.Data, o->objectName()))
                continue;
            missing << QStringLiteral("(hint) ") + o->objectName() + u'=' + w->toolTip();
        }
        EXPECT_TRUE(missing.isEmpty()) << "[" << c.Section << "] lacks, or the form does not translate:\n"
                                       << missing.join(u'\n').toStdString();
        QStringList cyrillic;
        // Checked over every visible text, marked or not, including combo items and tab texts.
        for (const QString &t : visibleTexts(form.get()))
            if (hasCyrillic(t))
                cyrillic << t;
        EXPECT_TRUE(cyrillic.isEmpty()) << cyrillic.join(u'\n').toStdString();
        // Hidden before the next case so that only one form is shown at a time.
        form->hide();
    }
}

} // namespace
