#pragma once

// Help is a folder of HTML pages, "Help/" in each language folder beside its "help.chm" name. Windows ask
// for a help file and topic as "<language folder>/help.chm::/topic.htm[#anchor]" (or the topic's file in
// the language folder); a topic the pages cover under another name is found through one table, so each
// "?" button opens the part of a page that explains its window.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvanta {

// The page and anchor ("settings.htm#dtmf") that explain ATopic ("dtmf.htm", any case, with or without
// "::/"); empty for a topic the table does not know.
QString HelpPageForTopic(const QString &ATopic);
// Every topic of the table.
QStringList HelpTopics();

// The shipped page for AHelp: the help file alone (the contents page), the help file with "::/topic",
// or a topic's file beside the help file. A topic's own anchor wins over the table's. Pages come from the
// language's "Help/" folder, else the English one; an unknown topic opens the contents. Empty when neither
// folder holds the page, or AHelp names no help file or topic; then AError says what is missing.
QUrl HelpPageUrl(const QString &AHelp, QString *AError = nullptr);

// The help: the language folder's help file and the page of a topic beside it.
QString HelpTopicFile(const QString &AHelpFile, const QString &ATopic);
QString GettingStartedTopic();
// The maker's pages.
QString WebSiteAddress();
QString ForumAddress();
QString SupportFormAddress();

} // namespace orvanta
