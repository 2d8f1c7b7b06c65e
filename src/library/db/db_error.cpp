/*
 * Wraps a QSqlError, or a message and a native code, as one item of an exception that also carries
 * the message as what().
 */
#include "library/db/db_error.h"

namespace {
QString messageOf(const QSqlError &e)
{
    // The database's own text comes first, then the driver's; a code that is not numeric becomes 0
    // through toInt.
    QString m = e.databaseText();
    if (m.isEmpty())
        m = e.driverText();
    return m.isEmpty() ? QStringLiteral("Unknown database error") : m;
}
} // namespace

EDatabaseError::EDatabaseError(const QSqlError &AError)
    : EDatabaseError(messageOf(AError), AError.nativeErrorCode().toInt())
{
}

EDatabaseError::EDatabaseError(const QString &AMessage, int ANativeCode)
    : std::runtime_error(AMessage.toStdString())
{
    FItems.append({AMessage, ANativeCode});
}

QString EDatabaseError::Text() const
{
    QString s;
    for (const TItem &i : FItems)
        s += QStringLiteral("%1 (%2)").arg(i.Message).arg(i.NativeCode);
    return s;
}
