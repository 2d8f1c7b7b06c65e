#pragma once

// The web tab's address history and which addresses it may open, apart from its window.

#include <QString>
#include <QStringList>

constexpr int kWebHistoryMax = 20;

// AHistory (one address a line, newest first) with AAddress put in front, an earlier copy kept, cut to the
// newest kWebHistoryMax lines.
QStringList AddWebHistory(const QString &AHistory, const QString &AAddress);
QStringList WebHistoryLines(const QString &AHistory);
QString WebHistoryText(const QStringList &ALines);

// Only http, https and file addresses load (a typed host name alone counts as http); the rest, such as
// javascript: or data:, is refused with a reason.
struct TWebAddress
{
    bool Ok = false;
    QString Url;   // the address to load, when Ok
    QString Error; // why not, when not
};
TWebAddress CheckWebAddress(const QString &AText);
