// Library searches: the query text and running it with its bound filter values.
#include "library/db/dm_sqlite_exec.h"

#include "library/db/search_index.h"
#include "library/db/sqlite_functions.h"

#include <mutex>

using namespace orvanta::library;

QString TdmSQLite::LibraryBuildQuery(const TLibraryBuildQueryParams &AParams)
{
    QList<int> ids;
    // -2 asks for a search over all libraries, so every library id is collected for the query
    // builder. For any other id the list stays empty.
    if (AParams.LibraryId == -2) {
        QList<TLibraryListItem> libs;
        LibraryGetList(libs);
        for (const TLibraryListItem &l : libs)
            ids << l.Id;
    }
    return BuildLibraryQuery(AParams, IsMySql(), ids, true);
}

bool TdmSQLite::LibrarySelect(const QString &AQuery, QList<TLibraryTrack> &AList, const TLibraryBuildQueryParams &AParams,
                              qint64 &ATotalLen)
{
    AList.clear();
    if (AQuery.isEmpty())
        return false;
    QList<TLibraryTrack> rows;
    qint64 total = 0;
    const bool ok = ExecInTransaction(false, [&](TDbSession &S) {
        // The index is folded in the same transaction before the query runs, so the search sees it
        // up to date.
        FoldSearchIndex(S, -1);
        QSqlQuery q = S.Prepare(AQuery);
        const struct { const char *name; const QString *value; } binds[] = {
            {":artist", &AParams.Artist}, {":title", &AParams.Title}, {":artisttitle", &AParams.ArtistTitle},
            {":album", &AParams.Album},   {":year", &AParams.Year},   {":genre", &AParams.Genre},
            {":comment", &AParams.Comment}, {":fn", &AParams.Filename}};
        // Every named filter is bound, lower-cased by LowerText, whether or not the query text
        // uses it.
        for (const auto &b : binds)
            q.bindValue(QLatin1String(b.name), LowerText(*b.value));
        const QStringList tags = SplitSearchTags(AParams.TagsString);
        // Each tag is bound twice: escaped for a LIKE pattern as :tagN, and lower-cased under the
        // index's parameter name for tag N.
        for (int i = 0; i < tags.size(); ++i) {
            q.bindValue(QStringLiteral(":tag%1").arg(i), EscapeLikeTag(tags[i]));
            q.bindValue(QLatin1Char(':') + SearchIndexTagParam(i), LowerText(tags[i]));
        }
        TDbSession::ExecPrepared(q);
        while (q.next()) {
            rows.append({q.value(0).toLongLong(), q.value(1).toString()});
            const QVariant len = q.value(2);
            // The third column adds to the total only when its text parses as an integer. NULL and
            // non-numeric lengths are skipped.
            if (!len.isNull()) {
                bool isNumber = false;
                const qint64 v = len.toString().toLongLong(&isNumber);
                if (isNumber)
                    total += v;
            }
        }
        return true;
    });
    AList = rows;
    ATotalLen = total;
    return ok;
}

bool TdmSQLite::UpdateSearchIndex()
{
    return ExecInTransaction(false, [](TDbSession &S) {
        FoldSearchIndex(S, -1);
        return true;
    });
}

TIdleResult TdmSQLite::UpdateSearchIndexWhenIdle()
{
    using R = TIdleResult;
    // Returns Done rather than Later when there is nothing to fold on: no session, no connection,
    // MySQL, or a failed ping.
    if (!FSession || !FSession->Connected || FSession->MySql || !FPingResult.load())
        return R::Done;
    // A caller keeping others out across several operations (backup, restore, cleanup) goes first.
    const std::unique_lock<QRecursiveMutex> hold(CS, std::try_to_lock);
    if (!hold.owns_lock())
        return R::Later;
    TDbSession &S = *FSession;
    try {
        // A bounded share at a time: a caller waits for one share at most.
        return S.InTransaction([&] { return FoldSearchIndex(S, 500) ? R::More : R::Done; });
    } catch (const EDatabaseError &e) {
        ReportError(e);
    } catch (const std::exception &e) {
        ReportError(QString::fromUtf8(e.what()));
    }
    return R::Done; // the next change tries again
}
