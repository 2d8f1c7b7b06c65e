// Replies of statistics servers and of the hosted-account service, as the listener-statistics reader and the
// connection wizard read them.

#include "fuzz_targets.h"

#include "broadcast/stats/stats_xml.h"
#include "broadcast/wizard/cloud_lookup.h"

namespace orvanta::fuzz {

// Each reply goes through every reader in turn: twice as listener-statistics XML, once by mount,
// then as the hosted-account reply and as comma-separated text. The results are thrown away; only
// how the readers cope with the bytes matters.
void runStatsReplies(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray reply(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // Every extracted value is counted on its own, and a parse error for one value is swallowed
    // here, so the next value is still tried.
    const auto count = [](const QString &AText) {
        try {
            stats::ListenerCount(AText, QStringLiteral("count"));
        } catch (const stats::EStatParseError &) {
        }
    };
    // A parse error raised by the XML readers themselves skips the rest of the XML lookups, but
    // the two cloud readers below still run.
    try {
        for (const QString &v : stats::ParseXmlValues(reply, {QStringLiteral("CURRENTLISTENERS"), QStringLiteral("PEAKLISTENERS")}))
            count(v);
        count(stats::ParseXmlValues(reply, {QStringLiteral("Listeners")}).at(0));
        count(stats::GetMountListeners(reply, QStringLiteral("/live")));
    } catch (const stats::EStatParseError &) {
    }
    // fromUtf8 turns invalid sequences into replacement characters, so the cloud readers always
    // get some text, whatever the bytes are.
    const QString text = QString::fromUtf8(reply);
    cloud::ParseCloudReply(text);
    cloud::SplitCommaText(text);
}

QList<QByteArray> seedsStatsReplies()
{
    // One seed per reading path: a server with the upper-case CURRENTLISTENERS/PEAKLISTENERS tags,
    // a source mounted at "/live", a capitalised Listeners tag, an account reply with attributes,
    // and comma text with a quoted item that holds a space.
    return {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><SHOUTCASTSERVER><CURRENTLISTENERS>12"
                       "</CURRENTLISTENERS><PEAKLISTENERS>40</PEAKLISTENERS><SERVERTITLE>A &amp; B</SERVERTITLE></SHOUTCASTSERVER>"),
            QByteArray("<?xml version=\"1.0\"?><icestats><listeners>9</listeners><source mount=\"/live\"><listeners>5"
                       "</listeners></source></icestats>"),
            QByteArray("<?xml version=\"1.0\"?><icestats><source mount=\"/live\"><Listeners>2</Listeners><listener>"
                       "<IP>127.0.0.1</IP></listener></source></icestats>"),
            QByteArray("<?xml version=\"1.0\"?><account host=\"stream.example.org\" port=\"8010\" password=\"pw\"/>"),
            QByteArray("srv1, \"srv 2\",srv3")};
}

} // namespace orvanta::fuzz
