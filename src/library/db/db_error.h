#pragma once

// A database error as the track database reports it: one or more items of driver message and native code.

#include <QSqlError>
#include <QString>
#include <QVector>

#include <stdexcept>

class EDatabaseError : public std::runtime_error
{
public:
    struct TItem
    {
        QString Message;
        int NativeCode = 0;
    };

    explicit EDatabaseError(const QSqlError &AError);
    EDatabaseError(const QString &AMessage, int ANativeCode);

    const QVector<TItem> &Items() const { return FItems; }
    // "%s (%d)" per item, joined with nothing between them.
    QString Text() const;

private:
    QVector<TItem> FItems;
};
