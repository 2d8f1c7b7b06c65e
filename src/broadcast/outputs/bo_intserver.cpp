/*
 * Keeps the built-in server's listener bookkeeping. ServeInternalClient finds the output by its
 * encoder handle under the broadcast lock, updates the listener and peak counts, and logs each
 * connect and disconnect through TIntServerLog. It also writes the HTTP status and Content-Type
 * headers for the server.
 */
#include "broadcast/outputs/bo_intserver.h"

#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_module.h"
#include "core/settings/basetype_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace orvanta::broadcast;

void TIntServerLog::Log(const QString &AText)
{
    // The file is opened, appended to and closed on each call; an empty data folder or a failed
    // open drops the line without notice.
    QString folder;
    {
        orvanta::BroadcastLocker lock;
        folder = Module().DataFolder;
    }
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder + QStringLiteral("Log"));
    QFile f(folder + QStringLiteral("Log/internalserver.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = QStringLiteral("%1\t%2\r\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), AText);
    f.write(line.toUtf8());
}

bool ServeInternalClient(std::uint32_t AEncoder, bool AConnect, const std::string &AClient, std::string *AHeaders)
{
    orvanta::BroadcastLocker lock;
    TBroadcastOutput *o = nullptr;
    for (int i = 0; i < OutputCount() && !o; ++i) {
        if (OutputAt(i)->hEncoder == AEncoder)
            o = OutputAt(i);
    }
    if (!o)
        return false;
    // count is the listener number after this event, and a refused connect leaves the stored count
    // as it was. With limit 5 and 5 listeners, a connect gives 6, which is over 5, so it is
    // refused; the max below keeps disconnects from going under 0.
    const int count = o->Listeners() + (AConnect ? 1 : -1);
    TIntServerLog::Log(QStringLiteral("%1\t%2").arg(AConnect ? QStringLiteral("CONN") : QStringLiteral("DCON"),
                                                    QString::fromStdString(AClient)));
    const int limit = orvanta::ParseInternalServer(o->sServer).Limit;
    if (AConnect && limit > 0 && limit < count) {
        TIntServerLog::Log(QStringLiteral("ERROR Unable to connect: listener limit reached"));
        if (AHeaders)
            *AHeaders = "HTTP/1.0 403 Server Full\r\n";
        return false;
    }
    o->SetListeners(std::max(count, 0));
    if (o->Listeners() > o->PeakListeners())
        o->SetPeakListeners(o->Listeners());
    if (AConnect && AHeaders) {
        const QString type = orvanta::InternalServerContentType(o->iFormat);
        *AHeaders = "HTTP/1.0 200 OK\r\n";
        if (!type.isEmpty())
            *AHeaders += "Content-Type: " + type.toStdString() + "\r\n";
    }
    return true;
}
