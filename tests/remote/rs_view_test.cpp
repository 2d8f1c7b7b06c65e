#include "remote/server/rs_playlist_view.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"

#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::remote;

namespace {

// The reply writer appends escaped UTF-8 directly; it must give the bytes EscapeXml and toUtf8 give.
TEST(RemoteViewText, EscapedUtf8MatchesEscapeXml)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ASCII 123"),
        QStringLiteral("<a href=\"x\">Tom & Jerry's</a>"),
        QStringLiteral("tab\there\r\nline"),
        QStringLiteral("ctrl \x01\x08\x0b\x1f end"),
        QStringLiteral("Caf\u00e9 \u20ac \u2013 \u4e2d\u6587 \ud7ff \ue000 \ufffd"),
        QStringLiteral("non-characters \ufffe \uffff"),
        QString::fromUtf16(u"emoji \U0001F3B5 and \U0010FFFF"),
        QString::fromUtf16(u"lone \xD83C high, lone \xDFB5 low, reversed \xDFB5\xD83C, high at end \xD83C"),
    };
    for (const QString &t : texts) {
        QByteArray out("prefix:");
        AppendXmlEscaped(out, t);
        EXPECT_EQ(out, "prefix:" + EscapeXml(t).toUtf8()) << t.toStdString();
    }
}

// Start times in the locale's long format with the zone's name, or HH:mm:ss when the 24-hour clock is
// forced; a negative start time is no time.
TEST(RemoteViewText, StartTimesAsTheLocaleShowsThem)
{
    TProfileStd *old = Profile;
    auto profile = std::make_unique<TProfileStd>();
    Profile = profile.get();
    // Days since 1899-12-30 with a time of day; 0.9999999 rounds up past midnight and wraps.
    struct Case
    {
        double Start;
        int Ms;
    };
    const Case cases[] = {{45000.5, 12 * 3600000}, {45000.0, 0}, {2.75, 18 * 3600000},
                          {45000 + (13 * 3600 + 5 * 60 + 7) / 86400.0, (13 * 3600 + 5 * 60 + 7) * 1000},
                          {0.9999999999, 0}};
    for (const bool force24 : {false, true}) {
        profile->ForceClock24h = force24;
        const TStartTimeFormat clock;
        EXPECT_EQ(clock.Text(-1.0), QString());
        for (const Case &c : cases) {
            const QTime t = QTime::fromMSecsSinceStartOfDay(c.Ms);
            const QString expected = force24 ? t.toString(QStringLiteral("HH:mm:ss"))
                                             : QLocale::system().toString(t, QLocale::LongFormat);
            EXPECT_EQ(clock.Text(c.Start), expected) << c.Start << " 24h " << force24;
        }
    }
    Profile = old;
}

} // namespace
