#pragma once

// The delimited-text rule of the daily report lines: fields joined by ";", a field holding a double quote,
// ";", a blank or a control character quoted with its quotes doubled. SplitReportLine is its exact inverse
// (outside quotes a blank or control character also ends a field).

#include <QString>
#include <QStringList>

QString JoinReportFields(const QStringList &AFields);
QStringList SplitReportLine(const QString &ALine);
