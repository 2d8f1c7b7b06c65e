#pragma once

// The parameters of one remote request: "name=value" pieces split at every "&", each piece URL-decoded as a
// whole. Names are matched without regard to case and the first piece with a name wins.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orvanta::remote {

// A malformed escape ("%" followed by anything but two hexadecimal digits or a second "%").
class EBadEscape : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "%XX" runs decode as UTF-8 bytes, "%%" is a percent sign, "+" a blank. Raises EBadEscape.
QString UrlDecode(const QByteArray &AText);

class TRemoteParams
{
public:
    TRemoteParams() = default;
    // Raises EBadEscape for a malformed escape in any piece.
    explicit TRemoteParams(const QByteArray &ARaw);

    // The value of the first piece named AName; empty when there is none.
    QString Value(const QString &AName) const;
    bool Has(const QString &AName) const;
    // A decimal integer; ADefault when missing or unreadable.
    int Int(const QString &AName, int ADefault) const;
    // On only when the value is exactly "1".
    bool Flag(const QString &AName) const;
    // Every decoded piece, in order.
    const QStringList &Pieces() const { return FPieces; }

private:
    QStringList FPieces;
};

} // namespace orvanta::remote
