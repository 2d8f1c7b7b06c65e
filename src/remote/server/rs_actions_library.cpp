#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "core/items/basetype.h"
#include "core/util/mz_text.h"
#include "library/db/dm_sqlite.h"

#include <stdexcept>

namespace orvanta::remote {

namespace {

constexpr qsizetype kLibraryWriteBuffer = 1048576;

// Collects lines (CR LF ended) and hands them to the sink in pieces of about 1 MiB.
class TLibraryWriter
{
public:
    explicit TLibraryWriter(const TReplySink &ASink) : FSink(ASink) { FBuf.reserve(kLibraryWriteBuffer + 4096); }
    void Line(const QString &ALine)
    {
        FBuf += ALine.toUtf8();
        FBuf += "\r\n";
        if (FBuf.size() >= kLibraryWriteBuffer)
            Flush();
    }
    void Flush()
    {
        // Once the client is gone the rest is dropped; the query still runs to its end.
        if (FOpen && !FBuf.isEmpty())
            FOpen = FSink(FBuf);
        FBuf.clear();
    }

private:
    const TReplySink &FSink;
    QByteArray FBuf;
    bool FOpen = true;
};

QString libAttr(const char *AName, const QString &AValue)
{
    return QLatin1String(AName) + QStringLiteral("=\"") + EscapeXml(AValue) + QStringLiteral("\" ");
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
        if (!db->LibrarySelect(id, [&w](const TPlaylistEntry &E) { w.Line(LibraryTrackXml(E)); }))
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

QString LibraryTrackXml(const TPlaylistEntry &E)
{
    QString s = QStringLiteral("<Track ");
    s += libAttr("title", E.Title) + libAttr("artist", E.Artist) + libAttr("album", E.Album) + libAttr("year", E.Year) +
         libAttr("comment", E.Comment) + libAttr("genre", E.Genre) + libAttr("filename", E.Filename);
    s += libAttr("duration", QString::number(E.Duration)) + libAttr("DateAdded", E.DateAdded) + libAttr("BPM", E.BPM) +
         libAttr("Rating", QString::number(E.Rating)) + libAttr("Language", E.Language) +
         libAttr("Gender", QString::number(E.Gender)) + libAttr("PlayCount", QString::number(E.PlayCount)) +
         libAttr("DateLastPlayed", E.DateLastPlayed);
    s += libAttr("Identifier", E.Identifier) + libAttr("StartDate", E.StartDate) + libAttr("EndDate", E.EndDate) +
         libAttr("TagsList", E.TagsList) + libAttr("CueIn", QString::number(E.CueIn)) +
         libAttr("CueOut", QString::number(E.CueOut));
    for (int i = 0; i < 5; ++i)
        s += QStringLiteral("OVField%1=\"%2\" ").arg(i + 1).arg(EscapeXml(E.OVField[size_t(i)]));
    return s + QStringLiteral("/>");
}

void RegisterLibraryRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("library"), library);
    RegisterRemoteAction(QStringLiteral("library_edit"), libraryEdit);
    RegisterRemoteAction(QStringLiteral("cleartagcache"), clearTagCache);
}

} // namespace orvanta::remote
