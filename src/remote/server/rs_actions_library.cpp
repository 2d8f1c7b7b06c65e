#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "library/db/dm_sqlite.h"
#include "remote/server/rs_library_xml.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta::remote {

namespace {

// The reply goes out in pieces of about this size.
constexpr std::size_t kLibraryPiece = 1048576;

// Collects lines (CR LF ended) in one buffer and hands it to the sink in pieces of about 1 MiB; the buffer
// is kept between pieces and grows only for a line longer than a piece.
class TLibraryWriter
{
public:
    explicit TLibraryWriter(const TReplySink &ASink) : FSink(ASink), FBuf(kLibraryPiece + 65536, '\0') {}
    void Line(std::string_view ALine)
    {
        char *d = Room(ALine.size() + 2);
        std::memcpy(d, ALine.data(), ALine.size());
        EndLine(d + ALine.size());
    }
    void Track(const TLibraryRow &ARow) { EndLine(WriteLibraryTrackXml(Room(LibraryTrackXmlBound(ARow) + 2), ARow)); }
    void Flush()
    {
        // Once the client is gone the rest is dropped; the query still runs to its end.
        if (FOpen && FLength > 0)
            FOpen = FSink(QByteArray::fromRawData(FBuf.data(), qsizetype(FLength)));
        FLength = 0;
    }

private:
    char *Room(std::size_t ABytes)
    {
        if (FLength + ABytes > FBuf.size()) {
            Flush();
            if (ABytes > FBuf.size())
                FBuf.resize(ABytes);
        }
        return FBuf.data() + FLength;
    }
    void EndLine(char *AEnd)
    {
        *AEnd++ = '\r';
        *AEnd++ = '\n';
        FLength = std::size_t(AEnd - FBuf.data());
        if (FLength >= kLibraryPiece)
            Flush();
    }
    const TReplySink &FSink;
    std::string FBuf;
    std::size_t FLength = 0;
    bool FOpen = true;
};

TRemoteReply library(const TRemoteParams &P)
{
    TdmSQLite *db = dmSQLite;
    const int id = db ? db->LibraryGetIdByName(P.Value(QStringLiteral("filename"))) : -1;
    if (id == -1)
        return TRemoteReply::Empty();
    return TRemoteReply::Streamed(rkXml, [db, id](const TReplySink &ASink) {
        TLibraryWriter w(ASink);
        w.Line("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        w.Line("<TracksList>");
        w.Line("<Version version=\"1\"/>");
        if (!db->LibrarySelectRows(id, [&w](const TLibraryRow &R) { w.Track(R); }))
            throw std::runtime_error("The track library could not be read");
        w.Line("</TracksList>");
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

void RegisterLibraryRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("library"), library);
    RegisterRemoteAction(QStringLiteral("library_edit"), libraryEdit);
    RegisterRemoteAction(QStringLiteral("cleartagcache"), clearTagCache);
}

} // namespace orvanta::remote
