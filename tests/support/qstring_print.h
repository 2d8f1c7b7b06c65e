#pragma once

// Readable Qt values in test failure messages: text, not byte dumps. Every test program gets this through
// its precompiled header (cmake/OrvantaArea.cmake); including it by hand as well does no harm.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}

inline void PrintTo(const QStringList &L, std::ostream *Os)
{
    *Os << '{';
    for (qsizetype i = 0; i < L.size(); ++i) {
        if (i)
            *Os << ", ";
        PrintTo(L.at(i), Os);
    }
    *Os << '}';
}

inline void PrintTo(const QByteArray &B, std::ostream *Os)
{
    *Os << '"' << B.toStdString() << '"';
}

inline void PrintTo(const QVariant &V, std::ostream *Os)
{
    if (!V.isValid()) {
        *Os << "QVariant()";
        return;
    }
    *Os << "QVariant(" << V.typeName() << ", ";
    if (V.metaType().id() == QMetaType::QStringList)
        PrintTo(V.toStringList(), Os);
    else if (V.metaType().id() == QMetaType::QByteArray)
        PrintTo(V.toByteArray(), Os);
    else
        PrintTo(V.toString(), Os);
    *Os << ')';
}
