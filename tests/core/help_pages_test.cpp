// Help topics to shipped pages: the contents, a topic the table maps (with its anchor, or the caller's),
// a topic with a page of its own, an unknown topic, a topic file beside the help file, the English pages for
// a language without its own, and nothing shipped at all.

#include "core/settings/help_pages.h"
#include "test_env.h"
#include "test_files.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(HelpPages, TopicsResolveToTheShippedPageAndAnchor)
{
    const QString lang = orvanta::test::makeScratchDir(QStringLiteral("help_pages")) + QStringLiteral("/Lang/");
    for (const char *page : {"index.htm", "settings.htm", "start.htm", "own_page.htm"})
        writeFile(lang + QStringLiteral("En/Help/") + QLatin1String(page), "<html></html>");
    writeFile(lang + QStringLiteral("De/lang.ini"), "[Strings]\r\n");
    writeFile(lang + QStringLiteral("Fr/Help/index.htm"), "<html></html>");
    const QString en = lang + QStringLiteral("En/");
    const QString help = en + QStringLiteral("help.chm");
    const struct
    {
        QString Asked;
        QString Page; // empty: no page
    } cases[] = {
        {help, en + QStringLiteral("Help/index.htm")},
        {help + QStringLiteral("::/dtmf.htm"), en + QStringLiteral("Help/settings.htm#dtmf")},
        {help + QStringLiteral("::/DTMF.HTM"), en + QStringLiteral("Help/settings.htm#dtmf")},
        {help + QStringLiteral("::/settings2.htm#multiple_artists"), en + QStringLiteral("Help/settings.htm#multiple_artists")},
        {help + QStringLiteral("::/orvanta__quick_start.htm"), en + QStringLiteral("Help/start.htm")},
        {help + QStringLiteral("::/own_page.htm"), en + QStringLiteral("Help/own_page.htm")},
        {help + QStringLiteral("::/nothing_like_it.htm"), en + QStringLiteral("Help/index.htm")},
        {help + QStringLiteral("::/../../../etc/passwd"), en + QStringLiteral("Help/index.htm")},
        // A topic the table maps to a page that is not shipped: the contents.
        {help + QStringLiteral("::/sweepers.htm"), en + QStringLiteral("Help/index.htm")},
        {en + QStringLiteral("general.htm"), en + QStringLiteral("Help/settings.htm#general")},
        // A language without pages reads the English ones; one with pages keeps its own contents.
        {lang + QStringLiteral("De/help.chm::/dtmf.htm"), en + QStringLiteral("Help/settings.htm#dtmf")},
        {lang + QStringLiteral("Fr/help.chm::/dtmf.htm"), lang + QStringLiteral("Fr/Help/index.htm")},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Asked.toStdString());
        QString error;
        const QUrl url = orvanta::HelpPageUrl(c.Asked, &error);
        if (c.Page.isEmpty()) {
            EXPECT_TRUE(url.isEmpty());
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        QUrl want = QUrl::fromLocalFile(c.Page.section(QLatin1Char('#'), 0, 0));
        if (c.Page.contains(QLatin1Char('#')))
            want.setFragment(c.Page.section(QLatin1Char('#'), 1));
        EXPECT_EQ(url, want) << url.toString().toStdString();
        EXPECT_TRUE(error.isEmpty());
    }

    // Nothing shipped: no page, and the message names the folder it looked in.
    const QString bare = orvanta::test::makeScratchDir(QStringLiteral("help_pages_none")) + QStringLiteral("/Lang/En/");
    QString error;
    EXPECT_TRUE(orvanta::HelpPageUrl(bare + QStringLiteral("help.chm::/dtmf.htm"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("Lang/En/Help"))) << error.toStdString();
}

TEST(HelpPages, EveryTopicOfTheTableHasAPageAndTheTableKnowsEachOnce)
{
    const QStringList topics = orvanta::HelpTopics();
    ASSERT_FALSE(topics.isEmpty());
    QStringList seen;
    for (const QString &t : topics) {
        EXPECT_FALSE(orvanta::HelpPageForTopic(t).isEmpty()) << t.toStdString();
        EXPECT_FALSE(seen.contains(t.toLower())) << t.toStdString();
        seen << t.toLower();
    }
    EXPECT_EQ(orvanta::HelpPageForTopic(QStringLiteral("::/Teasers.htm")), QStringLiteral("playlists.htm#teasers"));
    EXPECT_TRUE(orvanta::HelpPageForTopic(QStringLiteral("unknown.htm")).isEmpty());
}

} // namespace
