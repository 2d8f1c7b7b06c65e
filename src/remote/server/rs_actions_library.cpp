#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "library/db/dm_sqlite.h"
#include "remote/server/rs_library_xml.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace orvanta::remote {

namespace {

// The reply goes out in pieces of at most this size.
constexpr std::size_t kLibraryPiece = 1048576;

// Collects the lines (CR LF ended) of a page of tracks in one buffer, which the database thread fills, and
// hands them to the sink between pages in pieces of at most 1 MiB. The buffer is kept from page to page, so
// it holds at most one page.
class TLibraryWriter
{
public:
    explicit TLibraryWriter(const TReplySink &ASink) : FSink(ASink) {}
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
        for (std::size_t at = 0; FOpen && at < FLength; at += kLibraryPiece)
            FOpen = FSink(QByteArray::fromRawData(FBuf.get() + at, qsizetype(std::min(kLibraryPiece, FLength - at))));
        FLength = 0;
    }

private:
    char *Room(std::size_t ABytes)
    {
        // Grown without clearing: fresh pages cost a fault each, clearing them would touch them all.
        if (FLength + ABytes > FSize) {
            const std::size_t size = std::max({FLength + ABytes, FSize * 2, 2 * kLibraryPiece});
            auto grown = std::make_unique_for_overwrite<char[]>(size);
            if (FLength > 0)
                std::memcpy(grown.get(), FBuf.get(), FLength);
            FBuf = std::move(grown);
            FSize = size;
        }
        return FBuf.get() + FLength;
    }
    void EndLine(char *AEnd)
    {
        *AEnd++ = '\r';
        *AEnd++ = '\n';
        FLength = std::size_t(AEnd - FBuf.get());
    }
    const TReplySink &FSink;
    std::unique_ptr<char[]> FBuf;
    std::size_t FSize = 0;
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
        if (!db->LibrarySelectRows(id, [&w](const TLibraryRow &R) { w.Track(R); }, [&w] { w.Flush(); }))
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
