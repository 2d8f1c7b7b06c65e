/*
 * Turns a help request, meaning a help file name with an optional topic and anchor, into a local
 * file URL for a shipped HTML page. Topic names are matched without regard to case against one
 * table that sends them to a page and an anchor. A topic the table does not know either names its
 * own page or falls back to the contents page. HelpTopicFile and GettingStartedTopic build
 * requests in the forms HelpPageUrl parses, and the address functions return fixed strings.
 */
#include "core/settings/help_pages.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace orvanta {

namespace {

// Topic names as the windows ask for them; pages as shipped.
const std::pair<const char *, const char *> kTopics[] = {
    {"orvanta__quick_start.htm", "start.htm"},
    {"playback.htm", "settings.htm#playback"},
    {"general.htm", "settings.htm#general"},
    {"file_types.htm", "settings.htm#file_types"},
    {"fx.htm", "settings.htm#fx"},
    {"microphone___line-in.htm", "settings.htm#microphone___line-in"},
    {"view.htm", "settings.htm#view"},
    {"silence_detector.htm", "settings.htm#silence_detector"},
    {"log_files___reports.htm", "settings.htm#log_files___reports"},
    {"video.htm", "settings.htm#video"},
    {"controls.htm", "settings.htm#controls"},
    {"dtmf.htm", "settings.htm#dtmf"},
    {"schedule_settings.htm", "settings.htm#schedule_settings"},
    {"relay.htm", "settings.htm#relay"},
    {"settings2.htm", "settings.htm"},
    {"setting_up_pfl.htm", "settings.htm#pre-listen"},
    {"virtual_sound_cards.htm", "settings.htm#virtual-sound-cards"},
    {"user_account_management.htm", "remote.htm#users"},
    {"remote_control_api.htm", "remote.htm#api"},
    {"songrequests.htm", "remote.htm#songrequests"},
    {"broadcast.htm", "streaming.htm#outputs"},
    {"metadata.htm", "streaming.htm#titles"},
    {"title-format-variables.htm", "streaming.htm#titles"},
    {"crossfades.htm", "playlists.htm#crossfades"},
    {"auto-intro.htm", "playlists.htm#auto-intro"},
    {"teasers.htm", "playlists.htm#teasers"},
    {"automatic_time_announcements.htm", "playlists.htm#time-announcements"},
    {"using_track_list.htm", "playlists.htm#track-lists"},
    {"mixdown-playlist-to-file.htm", "playlists.htm#mixdown"},
    {"sweepers.htm", "scheduler.htm#fillers"},
    {"scheduler_commands.htm", "scheduler.htm#commands"},
    {"scheduler_options.htm", "scheduler.htm#options"},
    {"scheduling_playback.htm", "scheduler.htm#playback"},
    {"http_request.htm", "scheduler.htm#http-request"},
};

// Opened when no topic is given or a topic contains '/', and tried in each folder after the
// requested page.
const QLatin1String kContents("index.htm");
const QLatin1String kSeparator("::/");

} // namespace

QString HelpPageForTopic(const QString &ATopic)
{
    // "::/DTMF.htm#x" becomes "DTMF.htm"; the anchor is dropped because the table is keyed by page
    // name only.
    QString topic = ATopic.startsWith(kSeparator) ? ATopic.mid(kSeparator.size()) : ATopic;
    topic = topic.section(QLatin1Char('#'), 0, 0);
    // Linear scan in table order, so the first matching name wins.
    for (const auto &[name, page] : kTopics)
        if (topic.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(page);
    return {};
}

QStringList HelpTopics()
{
    QStringList out;
    for (const auto &entry : kTopics)
        out << QLatin1String(entry.first);
    return out;
}

QUrl HelpPageUrl(const QString &AHelp, QString *AError)
{
    // Every failure goes through here, so AError is written only on failure and the result is then
    // an empty URL.
    const auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return QUrl();
    };
    QString file = AHelp;
    QString topic;
    // "…/help.chm::/dtmf.htm#a" splits into file "…/help.chm" and topic "dtmf.htm#a".
    const qsizetype sep = AHelp.indexOf(kSeparator);
    if (sep >= 0) {
        file = AHelp.left(sep);
        topic = AHelp.mid(sep + kSeparator.size());
    } else if (!AHelp.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive)) {
        // A topic's file named beside the help file.
        topic = QFileInfo(AHelp).fileName();
    }
    const QFileInfo helpFile(file);
    // An empty AHelp is the only way to reach this, because the branch without a separator keeps
    // the whole string as the file.
    if (file.isEmpty())
        return fail(QStringLiteral("No help file is named."));
    // Takes everything after the first '#', including any later '#'.
    const QString anchor = topic.contains(QLatin1Char('#')) ? topic.section(QLatin1Char('#'), 1) : QString();
    topic = topic.section(QLatin1Char('#'), 0, 0);

    QString page = kContents;
    QString pageAnchor;
    if (!topic.isEmpty()) {
        const QString mapped = HelpPageForTopic(topic);
        if (!mapped.isEmpty()) {
            page = mapped.section(QLatin1Char('#'), 0, 0);
            pageAnchor = mapped.section(QLatin1Char('#'), 1);
        } else if (!topic.contains(QLatin1Char('/'))) {
            page = topic; // a page of its own, when one is shipped
        }
    }
    if (!anchor.isEmpty())
        pageAnchor = anchor;

    // The language's pages, else the English ones.
    const QDir langDir = helpFile.absoluteDir();
    // Without a separator, helpFile is the topic's own file, so its folder still serves as the
    // language folder.
    QStringList folders{langDir.filePath(QStringLiteral("Help"))};
    QDir parent = langDir;
    if (parent.cdUp())
        folders << parent.filePath(QStringLiteral("En/Help"));
    for (const QString &folder : std::as_const(folders)) {
        // Each folder tries the page and then its contents before the next folder. A language
        // folder that lacks the page therefore opens its own contents, not the English page.
        for (const QString &name : {page, QString(kContents)}) {
            const QString path = QDir(folder).filePath(name);
            if (!QFileInfo(path).isFile())
                continue;
            QUrl url = QUrl::fromLocalFile(path);
            // The anchor is set only when the requested page was found, never on the contents
            // fallback.
            if (name == page && !pageAnchor.isEmpty())
                url.setFragment(pageAnchor);
            return url;
        }
    }
    // Names only the language folder, even when the English one was searched too.
    return fail(QStringLiteral("The help pages are not installed: %1 holds no page.").arg(QDir::toNativeSeparators(folders.first())));
}

QString HelpTopicFile(const QString &AHelpFile, const QString &ATopic)
{
    QString topic = ATopic;
    if (topic.startsWith(QLatin1String("::/")))
        topic.remove(0, 3);
    // ("/x/En/help.chm", "::/dtmf.htm") gives "/x/En/dtmf.htm", the form HelpPageUrl reads as a
    // topic beside the help file.
    return QFileInfo(AHelpFile).path() + u'/' + topic;
}

// Given in the "::/" form, so it can be appended to the help file name for HelpPageUrl or passed
// to HelpTopicFile.
QString GettingStartedTopic()
{
    return QStringLiteral("::/orvanta__quick_start.htm");
}

QString WebSiteAddress()
{
    return QStringLiteral("https://www.orvanta.org/");
}

QString ForumAddress()
{
    return QStringLiteral("https://forum.orvanta.org/");
}

QString SupportFormAddress()
{
    return QStringLiteral("https://www.orvanta.org/support/");
}

} // namespace orvanta
