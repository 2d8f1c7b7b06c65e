// The window-free rules of the main window's language and View commands: the language list and its tags,
// the caption and the status-panel texts (translated pieces inserted as values), the top panel's styles,
// the full-screen rectangle and the top bars' ratios.

#include "core/settings/com_lang.h"
#include "mainwindow/lang/caption_texts.h"
#include "mainwindow/lang/lang_menu.h"
#include "mainwindow/view/view_rules.h"
#include "qstring_print.h"
#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// mkpath also makes the root if needed. A null AName writes no name file, while an empty but
// non-null one writes an empty file; the cases "it" and "fr" depend on this difference.
void makeLanguageFolder(const QString &ARoot, const QString &AFolder, const QByteArray &AName)
{
    QDir().mkpath(ARoot + u'/' + AFolder);
    if (!AName.isNull())
        writeFile(ARoot + u'/' + AFolder + QStringLiteral("/name"), AName);
}

// The one-character folder "x", the folders whose name file is empty or absent, and the plain file
// "zz" are left out, while "pt-BR" stays. Display names lose their line ends and the UTF-8 mark
// and are sorted by name. The two "English" entries keep "En" before "ab".
TEST(LangMenuRules, OffersFoldersWithTwoCharactersAndANameSortedByName)
{
    using namespace orvanta::lang;
    QTemporaryDir dir;
    const QString root = dir.path();
    makeLanguageFolder(root, QStringLiteral("de"), "Deutsch\r\n");
    makeLanguageFolder(root, QStringLiteral("En"), "English\n");
    makeLanguageFolder(root, QStringLiteral("x"), "X\n");
    makeLanguageFolder(root, QStringLiteral("pt-BR"), "\xEF\xBB\xBFPortugu\xC3\xAAs (Brasil)");
    makeLanguageFolder(root, QStringLiteral("fr"), QByteArray(""));   // empty name file
    makeLanguageFolder(root, QStringLiteral("it"), QByteArray());     // no name file
    makeLanguageFolder(root, QStringLiteral("ab"), "English\n");      // same name: after the first
    writeFile(root + QStringLiteral("/zz"), "a file, not a folder");

    const QList<TLanguageEntry> list = ListLanguages(root);
    QStringList names, folders;
    for (const TLanguageEntry &e : list) {
        names << e.DisplayName;
        folders << e.Folder;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("English"),
                                  QStringLiteral("Portugu\u00EAs (Brasil)")}));
    EXPECT_EQ(folders, (QStringList{QStringLiteral("de"), QStringLiteral("En"), QStringLiteral("ab"), QStringLiteral("pt-BR")}));
    EXPECT_EQ(UnpackLangTag(list.at(3).Tag), QStringLiteral("pt"));
    // A root folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(ListLanguages(root + QStringLiteral("/missing")).isEmpty());
}

TEST(LangMenuRules, TagPacksTheFirstTwoCharacters)
{
    using namespace orvanta::lang;
    // The first character fills the low 16 bits and the second the high ones: 'E' is 69 and 'n' is
    // 110, so 69 | 110 << 16 is 7209029.
    EXPECT_EQ(PackLangTag(QStringLiteral("En")), int('E') | (int('n') << 16));
    EXPECT_EQ(UnpackLangTag(PackLangTag(QStringLiteral("En"))), QStringLiteral("En"));
    // Only the first two UTF-16 units survive the round trip, so the "-UA" ending is lost.
    EXPECT_EQ(UnpackLangTag(PackLangTag(QStringLiteral("\u0423\u043A-UA"))), QStringLiteral("\u0423\u043A"));
}

// Every case uses the profile "/p/Default.prf". The playlist shows as its file name after " - "
// and the event goes in brackets. The schedule file name and a slash come before the event only
// for a schedule other than "Default.sdl". With no event there are no brackets. Each result is
// compared after CollapseCaptionBlanks, so the single blank left at the end of a caption without
// brackets is expected to survive it.
TEST(CaptionRules, ComposesTheCaptionFromItsParts)
{
    using namespace orvanta::lang;
    const QString t = QStringLiteral("Orvanta (1.0)");
    const struct
    {
        const char *Playlist, *Event, *Schedule, *Profile, *Expected;
    } cases[] = {
        {"", "", "", "/p/Default.prf", "Orvanta (1.0) "},
        {"/music/shows/Morning.m3u", "News", "/s/Weekday.sdl", "/p/Default.prf",
         "Orvanta (1.0) - Morning.m3u [Weekday.sdl/News]"},
        {"/music/Morning.m3u", "News", "/s/Default.sdl", "/p/Default.prf", "Orvanta (1.0) - Morning.m3u [News]"},
        {"", "News", "/s/Default.sdl", "/p/Default.prf", "Orvanta (1.0) [News]"},
        {"/m/Morning.m3u", "", "/s/Weekday.sdl", "/p/Default.prf", "Orvanta (1.0) - Morning.m3u "},
        // Values with placeholders are shown as written.
        {"/m/100%1 %s.m3u", "%1 %2 %s %d", "/s/%1.sdl", "/p/Default.prf", "Orvanta (1.0) - 100%1 %s.m3u [%1.sdl/%1 %2 %s %d]"},
    };
    for (const auto &c : cases) {
        TCaptionParts p{t, QString::fromUtf8(c.Playlist), QString::fromUtf8(c.Event), QString::fromUtf8(c.Schedule),
                        QString::fromUtf8(c.Profile)};
        EXPECT_EQ(CollapseCaptionBlanks(ComposeCaption(p)), QString::fromUtf8(c.Expected)) << c.Playlist << c.Event;
    }
}

TEST(CaptionRules, CollapsesRunsOfBlanksLeftToRight)
{
    using namespace orvanta::lang;
    EXPECT_EQ(CollapseCaptionBlanks(QStringLiteral("a   b  c d")), QStringLiteral("a b c d"));
    // Five blanks: three become one, leaving three, of which two become one.
    EXPECT_EQ(CollapseCaptionBlanks(QStringLiteral("a     b")), QStringLiteral("a  b"));
    // Four: one run of three, then two remain as two.
    EXPECT_EQ(CollapseCaptionBlanks(QStringLiteral("a    b")), QStringLiteral("a b"));
    // A single blank at the end is left as it is.
    EXPECT_EQ(CollapseCaptionBlanks(QStringLiteral("T ")), QStringLiteral("T "));
}

TEST(CaptionRules, PanelTextsInsertTranslatedPiecesAsValues)
{
    using namespace orvanta::lang;
    // The second text is added after ": " as a value, so its "%s" and the first text's "%1" both
    // stay literal.
    EXPECT_EQ(SilencePanelText(QStringLiteral("Silence %1"), QStringLiteral("%s on")), QStringLiteral("Silence %1: %s on"));
    // The ampersand is dropped from the label. A true flag adds " [MAN]", while false leaves a
    // single blank.
    EXPECT_EQ(SchedulePanelText(QStringLiteral("&Schedule %1"), QStringLiteral("On"), true),
              QStringLiteral("Schedule %1: On [MAN]"));
    EXPECT_EQ(SchedulePanelText(QStringLiteral("Sch&edule"), QStringLiteral("Off"), false), QStringLiteral("Schedule: Off "));
    // The words are read from the shared LangStrings table at run time, so the check holds for
    // whatever texts are loaded.
    const QString on = LangStrings[7], off = LangStrings[8];
    EXPECT_EQ(OnOffWord(true), on);
    EXPECT_EQ(OnOffWord(false), off);
}

// No layout is returned when the new style equals the one it comes from, or for the style value 3.
// Minimal gives bar height 30, bar top 5, time top 4 and panel height 46 without details. Full
// gives 47, 17, 3 and 85 with details, whichever style it comes from. Hidden gives a layout with
// Hide set.
TEST(ViewRules, TopPanelStylesChangeOnlyFromAnotherStyle)
{
    using namespace orvanta::view;
    EXPECT_FALSE(TopPanelLayout(npsMinimal, npsMinimal));
    EXPECT_FALSE(TopPanelLayout(npsFull, npsFull));
    EXPECT_FALSE(TopPanelLayout(npsHidden, npsHidden));
    EXPECT_FALSE(TopPanelLayout(3, npsFull));
    const struct
    {
        int Style, From;
        bool Details;
        int BarHeight, BarTop, TimeTop, PanelHeight;
    } cases[] = {{npsMinimal, npsFull, false, 30, 5, 4, 46}, {npsFull, npsMinimal, true, 47, 17, 3, 85},
                 {npsFull, npsHidden, true, 47, 17, 3, 85}, {npsMinimal, npsHidden, false, 30, 5, 4, 46}};
    for (const auto &c : cases) {
        const auto l = TopPanelLayout(c.Style, c.From);
        ASSERT_TRUE(l) << c.Style << " from " << c.From;
        EXPECT_FALSE(l->Hide);
        EXPECT_EQ(l->Details, c.Details);
        EXPECT_EQ(QList<int>({l->BarHeight, l->BarTop, l->TimeTop, l->PanelHeight}),
                  QList<int>({c.BarHeight, c.BarTop, c.TimeTop, c.PanelHeight}))
            << c.Style << " from " << c.From;
    }
    const auto hidden = TopPanelLayout(npsHidden, npsMinimal);
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->Hide);
}

TEST(ViewRules, FullScreenRectangleAndTopPanelRatios)
{
    using namespace orvanta::view;
    // Without maximising, the rectangle comes back unchanged.
    const QRect normal = FullScreenSavedRect(QRect(10, 20, 800, 600), false);
    EXPECT_EQ(normal, QRect(10, 20, 800, 600));
    // When maximised, the width is stored negated (1280 becomes -1280) while left and height keep
    // their values, so RestoreMaximized can tell the state from the width alone. A width of 0 also
    // counts as maximised; 800 does not.
    const QRect maximised = FullScreenSavedRect(QRect(0, 0, 1280, 1000), true);
    EXPECT_EQ(maximised.left(), 0);
    EXPECT_EQ(maximised.width(), -1280);
    EXPECT_EQ(maximised.height(), 1000);
    EXPECT_TRUE(RestoreMaximized(maximised.width()));
    EXPECT_TRUE(RestoreMaximized(0));
    EXPECT_FALSE(RestoreMaximized(800));

    // The expected ratios are 300 and 250 over 1000, which is 1008 less the two 4s.
    const TTopPanelRatios r = TopPanelRatios(1008, 4, 4, 300, 250);
    EXPECT_DOUBLE_EQ(r.Last, 0.3);
    EXPECT_DOUBLE_EQ(r.Next, 0.25);
    // Here 8 less 4 and 4 leaves nothing, and both ratios are expected to be 0.
    const TTopPanelRatios none = TopPanelRatios(8, 4, 4, 0, 0);
    EXPECT_EQ(none.Last, 0.0);
    EXPECT_EQ(none.Next, 0.0);
}

TEST(ViewRules, ScreenReaderNoticeJoinsTheSharedTexts)
{
    using namespace orvanta::view;
    // LangStrings is shared state, so it is copied here and put back before the last checks, which
    // expect the built-in texts.
    const auto saved = LangStrings;
    LangStrings[58] = QStringLiteral("Mode %1");
    LangStrings[59] = QStringLiteral("on %s");
    LangStrings[60] = QStringLiteral("off");
    LangStrings[61] = QStringLiteral("Restart %d.");
    // The pieces are joined with blanks, a period ends the middle one, and their placeholders stay
    // literal. False takes entry 60 in place of 59.
    EXPECT_EQ(ScreenReaderNotice(true), QStringLiteral("Mode %1 on %s. Restart %d."));
    EXPECT_EQ(ScreenReaderNotice(false), QStringLiteral("Mode %1 off. Restart %d."));
    LangStrings = saved;
    EXPECT_EQ(ScreenReaderNotice(true), QStringLiteral("Screen reader mode enabled. Please restart Orvanta."));
    EXPECT_TRUE(ScreenReaderQuestion().endsWith(QStringLiteral("accessibility? ")));
}

} // namespace
