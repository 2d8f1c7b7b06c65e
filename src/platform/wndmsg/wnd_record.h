#pragma once

// A window message as it travels between processes: the message number, its two parameters and an
// optional data block (the copy-data record). The receiver answers every record with a result.

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanta {

struct TWndRecord
{
    quint32 Msg = 0;
    qint64 WParam = 0;
    qint64 LParam = 0;
    QByteArray Data;
};

// A data block larger than this is refused by the receiver.
constexpr qint64 MaxWndRecordData = 1 << 20;

QByteArray EncodeWndRecord(const TWndRecord &ARecord);
// Takes one whole record from the front of ABuffer. Empty while the record is incomplete; AError is set
// (and the buffer left alone) when the bytes are no record.
std::optional<TWndRecord> TakeWndRecord(QByteArray &ABuffer, bool &AError);

// The socket path of the receiver that a key names (the data folder of an instance, for example): a
// hash of the key in a folder of the user's runtime folder, so any text serves as a key.
QString WndServerPath(const QString &AKey);
// Creates the folder of a socket path with mode 0700 when missing, and fails when it is not a folder
// that only this user can enter.
bool PrepareWndServerFolder(const QString &APath, QString *AError = nullptr);

// The executable of a process of this user, as the system names it; empty when it cannot be read.
QString ProcessExecutable(qint64 APid);

} // namespace orvanta
