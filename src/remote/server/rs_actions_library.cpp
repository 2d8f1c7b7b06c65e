#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "core/items/basetype.h"
#include "core/util/mz_text.h"
#include "library/db/dm_sqlite.h"

#include <stdexcept>

namespace orvanta::remote {

namespace {

constexpr qsizetype kLibraryWriteBuffer = 1048576;

// Collects lines (CR LF ended) and hands them to the sink in pieces of about 1 MiB; the buffer is kept
// between pieces.
class TLibraryWriter
{
public:
    explicit TLibraryWriter(const TReplySink &ASink) : FSink(ASink) { FBuf.reserve(kLibraryWriteBuffer + 65536); }
    void Line(const QString &ALine)
    {
        FBuf += ALine.toUtf8();
        EndLine();
    }
    void Track(const TPlaylistEntry &AEntry)
    {
        AppendLibraryTrackXml(FBuf, AEntry);
        EndLine();
    }
    void Flush()
    {
        // Once the client is gone the rest is dropped; the query still runs to its end.
        if (FOpen && !FBuf.isEmpty())
            FOpen = FSink(FBuf);
        FBuf.truncate(0);
    }

private:
    void EndLine()
    {
        FBuf += "\r\n";
        if (FBuf.size() >= kLibraryWriteBuffer)
            Flush();
    }
    const TReplySink &FSink;
    QByteArray FBuf;
    bool FOpen = true;
};

// NAME="value" and a blank, the value escaped as EscapeXml does, in UTF-8; printable ASCII without a
// character to escape (most values) is copied as it is.
void appendAttr(QByteArray &AOut, const char *AName, const QString &AValue)
{
    AOut += AName;
    AOut += "=\"";
    bool plain = true;
    for (const QChar c : AValue) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7F || u == '&' || u == '<' || u == '>' || u == '"' || u == '\'') {
            plain = false;
            break;
        }
    }
    if (plain) {
        const qsizetype at = AOut.size();
        AOut.resize(at + AValue.size());
        char *d = AOut.data() + at;
        for (const QChar c : AValue)
            *d++ = char(c.unicode());
    } else {
        AOut += EscapeXml(AValue).toUtf8();
    }
    AOut += "\" ";
}

void appendAttr(QByteArray &AOut, const char *AName, qint64 AValue)
{
    AOut += AName;
    AOut += "=\"";
    AOut += QByteArray::number(AValue);
    AOut += "\" ";
}

TRemoteReply library(const TRemoteParams &P)
{
    TdmSQLite *db = dmSQLite;
    const int id = db ? db->LibraryGetIdByName(P.Value(QStringLiteral("filename"))) : -1;
    if (id == -1)
        return TRemoteReply::Empty();
    return TRemoteReply::Streamed(rkXml, [db, id](const TReplySink &ASink) {
        TLibraryWriter w(ASink);
        w.Line(QChar(0xFEFF) + QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        w.Line(QStringLiteral("<TracksList>"));
        w.Line(QStringLiteral("<Version version=\"1\"/>"));
        if (!db->LibrarySelect(id, [&w](const TPlaylistEntry &E) { w.Track(E); }))
            throw std::runtime_error("The track library could not be read");
        w.Line(QStringLiteral("</TracksList>"));
        w.Flush();
    });
}

TRemoteReply libraryEdit(const TRemoteParams &P)
{
    if (P.Value(QStringLiteral("type")) != QLatin1String("delete"))
        return TRemoteReply::Text(QStringLiteral("Invalid action"));
    const QString fn = P.Value(QStringLiteral("fn"));
    TdmSQLite *db = dmSQLite;
    // Outside paths are refused like unknown ones: the reply tells nothing about them.
    const qint64 track = db && RequestPathAllowed(fn) ? db->GetTrackId(fn, false) : -1;
    const int lib = db ? db->LibraryGetIdByName(P.Value(QStringLiteral("library"))) : -1;
    if (track == -1 || lib == -1)
        return TRemoteReply::Text(QStringLiteral("Library or track does not exist"));
    if (!db->LibraryDeleteTrack(lib, track))
        return TRemoteReply::Text(QStringLiteral("Error: the track could not be removed from the library"));
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply clearTagCache(const TRemoteParams &)
{
    if (TdmSQLite *db = dmSQLite)
        db->CachePurge();
    return TRemoteReply::Text(QStringLiteral("OK"));
}

} // namespace

void AppendLibraryTrackXml(QByteArray &AOut, const TPlaylistEntry &E)
{
    AOut += "<Track ";
    appendAttr(AOut, "title", E.Title);
    appendAttr(AOut, "artist", E.Artist);
    appendAttr(AOut, "album", E.Album);
    appendAttr(AOut, "year", E.Year);
    appendAttr(AOut, "comment", E.Comment);
    appendAttr(AOut, "genre", E.Genre);
    appendAttr(AOut, "filename", E.Filename);
    appendAttr(AOut, "duration", E.Duration);
    appendAttr(AOut, "DateAdded", E.DateAdded);
    appendAttr(AOut, "BPM", E.BPM);
    appendAttr(AOut, "Rating", E.Rating);
    appendAttr(AOut, "Language", E.Language);
    appendAttr(AOut, "Gender", E.Gender);
    appendAttr(AOut, "PlayCount", E.PlayCount);
    appendAttr(AOut, "DateLastPlayed", E.DateLastPlayed);
    appendAttr(AOut, "Identifier", E.Identifier);
    appendAttr(AOut, "StartDate", E.StartDate);
    appendAttr(AOut, "EndDate", E.EndDate);
    appendAttr(AOut, "TagsList", E.TagsList);
    appendAttr(AOut, "CueIn", E.CueIn);
    appendAttr(AOut, "CueOut", E.CueOut);
    static const char *const fields[] = {"OVField1", "OVField2", "OVField3", "OVField4", "OVField5"};
    for (int i = 0; i < 5; ++i)
        appendAttr(AOut, fields[i], E.OVField[size_t(i)]);
    AOut += "/>";
}

QString LibraryTrackXml(const TPlaylistEntry &E)
{
    QByteArray out;
    AppendLibraryTrackXml(out, E);
    return QString::fromUtf8(out);
}

void RegisterLibraryRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("library"), library);
    RegisterRemoteAction(QStringLiteral("library_edit"), libraryEdit);
    RegisterRemoteAction(QStringLiteral("cleartagcache"), clearTagCache);
}

} // namespace orvanta::remote
