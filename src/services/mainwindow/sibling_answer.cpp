/*
 * Answers another instance's neighbour-track request. The asker's socket name is checked against
 * the folder holding this program's window server socket. Then either a no-track message or a
 * copy-data record carrying the file name is sent, with a one-second timeout.
 */
#include "services/mainwindow/sibling_answer.h"

#include "services/mainwindow/sibling_records.h"
#include "platform/wndmsg/wnd_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvanta {

namespace {
constexpr qsizetype kMaxSocketName = 4096;
constexpr int kAnswerTimeoutMs = 1000;
} // namespace

QString AskerSocketPath(const QByteArray &AData)
{
    // Empty names, names over 4096 bytes and names containing a NUL byte are refused before they
    // are decoded.
    if (AData.isEmpty() || AData.size() > kMaxSocketName || AData.contains('\0'))
        return {};
    // Only names whose cleaned path lies directly in the server socket's folder pass. For example,
    // "a/b", ".." or an absolute path elsewhere give an empty result.
    const QString folder = QDir::cleanPath(QFileInfo(WndServerPath(QString())).absolutePath());
    const QString name = QString::fromUtf8(AData);
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name);
    const QFileInfo fi(path);
    if (fi.fileName().isEmpty() || fi.fileName() == QLatin1String("..") || QDir::cleanPath(fi.absolutePath()) != folder)
        return {};
    return path;
}

void SendNeighbourAnswer(const QString &ASocketPath, const QString &AFileName)
{
    if (ASocketPath.isEmpty())
        return;
    TWndRecord r;
    // An empty file name means there is no neighbour track and is answered with
    // WM_NO_NEIGHBOUR_TRACK alone.
    if (AFileName.isEmpty()) {
        r.Msg = WM_NO_NEIGHBOUR_TRACK;
        SendWndRecordTo(ASocketPath, r, kAnswerTimeoutMs, false);
        return;
    }
    r.Msg = WM_COPYDATA;
    // The sender's process id goes in WParam and the record type in LParam, with the encoded file
    // name as the payload.
    r.WParam = QCoreApplication::applicationPid();
    r.LParam = CopyDataNeighbourAnswer;
    r.Data = EncodeNeighbourAnswer(AFileName);
    SendWndRecordTo(ASocketPath, r, kAnswerTimeoutMs, true);
}

} // namespace orvanta
