#pragma once

// Text in a station's 8-bit code page (Windows code page numbers, 0 = 1252), converted by iconv.
// Characters the code page lacks become "?".

#include <QByteArray>
#include <QString>

QByteArray EncodeCodePage(const QString &AText, qint64 ACodePage);
