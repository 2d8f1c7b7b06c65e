/*
 * Serves the "readtag" and "writetag" remote actions: reading a file's tag information into a
 * TagInfo XML reply, and writing tag values sent as one File element back to the file. Both answer
 * E102 for a path RequestPathAllowed rejects before touching the file. Both turn an exception from
 * the tag code into an "Error: " text reply. RegisterTagRemoteActions puts both into the shared
 * action table with no answer-at-once variant, so both run where waiting is allowed.
 */
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "audio/device/audio_devlists.h"
#include "core/items/basetype.h"
#include "core/util/mz_text.h"
#include "library/info/tag_manager.h"

#include <QXmlStreamReader>

#include <optional>

#include <stdexcept>

namespace orvanta::remote {

namespace {

using namespace orvanta::library;

// Builds one attribute with its leading blank and escaped value, e.g. ("Year", "1999") gives `
// Year="1999"`; callers string these after the element name.
QString tagAttr(const char *AName, const QString &AValue)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(AName), EscapeXml(AValue));
}

// Numbers need no escaping, so the value is formatted straight in.
QString tagNum(const char *AName, qint64 AValue)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(AName)).arg(AValue);
}

TRemoteReply readTag(const TRemoteParams &P)
{
    const QString fn = P.Value(QStringLiteral("fn"));
    if (!RequestPathAllowed(fn))
        return TRemoteReply::Text(kE102);
    TPlaylistEntry t;
    QByteArray picture;
    try {
        // rfAddInfo asks for the extra fields too, and the cover art goes into picture. When the
        // result lacks trLength the tag held no length, so the duration is measured from the file
        // instead.
        const int res = ReadTrackInfo(fn, t, rfAddInfo, &picture);
        if (!(res & trLength))
            t.Duration = GetTrackDuration(fn);
    } catch (const std::exception &e) {
        return TRemoteReply::Text(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
    QString line = QStringLiteral("<File") + tagAttr("FN", fn) + tagNum("Duration", t.Duration) +
                   tagAttr("Artist", t.Artist) + tagAttr("Title", t.Title) + tagAttr("Album", t.Album) +
                   tagAttr("Year", t.Year) + tagAttr("Genre", t.Genre) + tagAttr("Comment", t.Comment) +
                   tagAttr("BPM", t.BPM) + tagNum("Rating", t.Rating) + tagNum("Playcount", t.PlayCount) +
                   tagAttr("LastPlayed", t.DateLastPlayed);
    // UserField1 to UserField5 come from OVField[0] to OVField[4].
    for (int i = 0; i < 5; ++i)
        line += QStringLiteral(" UserField%1=\"%2\"").arg(i + 1).arg(EscapeXml(t.OVField[size_t(i)]));
    // Level always with a point, whatever the locale, so a client reads back what it wrote.
    line += tagAttr("TypeIdentifier", t.Identifier) + tagAttr("TagsList", t.TagsList) + tagNum("Intro", t.Intro) +
            tagNum("Outro", t.Outro) + tagNum("FadeIn", t.FadeIn) + tagNum("FadeOut", t.FadeOut) +
            tagNum("Mix", t.MixPoint) + tagAttr("Level", QString::number(t.Level, 'f', 1)) +
            tagNum("Start", t.CueIn) + tagNum("End", t.CueOut) + tagAttr("PlayedHistory", t.LastPlayedHistory) +
            tagAttr("Artwork_Base64", QString::fromLatin1(picture.toBase64())) + tagNum("HookIn", t.HookIn) +
            tagNum("HookOut", t.HookOut) + QStringLiteral(" />");
    // The single File line is wrapped in a TagInfo element of an XML document.
    TXmlLines x = XmlDocument(QStringLiteral("TagInfo"));
    x << line << QStringLiteral("</TagInfo>");
    return x.Reply();
}

// Base 10 only; an absent, empty or non-numeric attribute such as "abc" gives ADefault.
int intAttr(const QXmlStreamAttributes &A, const char *AName, int ADefault)
{
    bool ok = false;
    const int v = A.value(QLatin1String(AName)).toString().toInt(&ok, 10);
    return ok ? v : ADefault;
}

TRemoteReply writeTag(const TRemoteParams &P)
{
    const QString fn = P.Value(QStringLiteral("fn"));
    if (!RequestPathAllowed(fn))
        return TRemoteReply::Text(kE102);
    QXmlStreamReader xml(P.Value(QStringLiteral("data")));
    std::optional<QXmlStreamAttributes> file;
    // Stops at the first File element; nothing after it is read.
    while (!file && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("File"))
            file = xml.attributes();
    }
    // Without a File element a parse error is reported; otherwise nothing is written and the
    // answer is still OK.
    if (!file) {
        if (xml.hasError())
            return TRemoteReply::Text(QStringLiteral("Error: ") + xml.errorString());
        return TRemoteReply::Text(QStringLiteral("OK"));
    }
    const QXmlStreamAttributes &a = *file;
    const auto text = [&a](const char *AName) { return a.value(QLatin1String(AName)).toString(); };
    try {
        TPlaylistEntry t;
        // The stored values are read first, so fields this request does not list keep what the
        // file had. Every listed field is overwritten, and a missing attribute becomes empty text
        // or the default given.
        ReadTrackInfo(fn, t, rfAddInfo);
        t.Artist = text("Artist");
        t.Title = text("Title");
        t.Album = text("Album");
        t.Year = text("Year");
        t.Genre = text("Genre");
        t.Comment = text("Comment");
        t.BPM = text("BPM");
        t.Rating = intAttr(a, "Rating", 0);
        t.PlayCount = intAttr(a, "Playcount", 0);
        for (int i = 0; i < 5; ++i)
            t.OVField[size_t(i)] = a.value(QStringLiteral("UserField%1").arg(i + 1)).toString();
        t.Identifier = text("TypeIdentifier");
        t.TagsList = text("TagsList");
        // Intro, outro, fades, mix, cue and hook points fall back to -1 when absent or unreadable,
        // while rating and play count fall back to 0.
        t.Intro = intAttr(a, "Intro", -1);
        t.Outro = intAttr(a, "Outro", -1);
        t.FadeIn = intAttr(a, "FadeIn", -1);
        t.FadeOut = intAttr(a, "FadeOut", -1);
        t.MixPoint = intAttr(a, "Mix", -1);
        bool ok = false;
        const double level = text("Level").toDouble(&ok); // "." whatever the locale
        t.Level = ok ? level : 0.0;
        t.CueIn = intAttr(a, "Start", -1);
        t.CueOut = intAttr(a, "End", -1);
        t.HookIn = intAttr(a, "HookIn", -1);
        t.HookOut = intAttr(a, "HookOut", -1);
        QString error;
        // With wfShowErrors the writer fills error; a non-empty text is passed back instead of OK.
        WriteTrackInfo(fn, t, wfAddInfo | wfShowErrors, &error);
        if (!error.isEmpty())
            return TRemoteReply::Text(QStringLiteral("Error: ") + error);
    } catch (const std::exception &e) {
        return TRemoteReply::Text(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
    return TRemoteReply::Text(QStringLiteral("OK"));
}

} // namespace

void RegisterTagRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("readtag"), readTag);
    RegisterRemoteAction(QStringLiteral("writetag"), writeTag);
}

} // namespace orvanta::remote
