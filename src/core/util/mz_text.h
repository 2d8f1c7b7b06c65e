#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text helpers shared by every subsystem: XML and URL escaping, the attribute-list format of the remote
// interface, the title character map, recent lists and comparisons. All are safe on any thread.

// Escapes & < > " ' CR LF TAB and drops code units XML cannot carry (lone surrogates, other control codes);
// characters outside the BMP (complete surrogate pairs) are kept.
QString EscapeXml(const QString &S);
// TAB, LF, CR, 0x20..0xD7FF and 0xE000..0xFFFD.
bool IsValidXmlChar(QChar C);

// One "<item name=\"value\" .../>" element from "name=value" lines.
QString BuildXmlItem(const QStringList &Pairs);
// The attributes of every element named exactly "item", as "name=value" lines in document order. Malformed
// XML stops the scan: what was read before is returned, the reason goes to *Error when given.
QStringList ParseXmlItem(const QString &Xml, QString *Error = nullptr);

// Keeps A-Z a-z 0-9 ! $ ' ( ) * - . @ _, turns a blank into "+", other bytes into "%" and two lower-case
// hexadecimal digits. The caller chooses the byte encoding (UTF-8 or 8-bit).
QString URLEncode(const QByteArray &S);

// Drops " * / : < > ? \ and |.
QString RemoveInvalidFileNameChars(const QString &S);

// Replaces characters by the [Convert] map of MapFile (the data folder's "textconversion.txt" when empty).
// The map is read on every call; a missing or unreadable file leaves the text unchanged.
QString ApplyTextConversion(const QString &Text, const QString &MapFile = QString());

// Moves Entry to the top of the CR LF separated list (matching ignores case), keeping at most 20 lines.
QString AddToRecentList(const QString &Entry, const QString &ListText);

// Natural order: case ignored, runs of digits compared by value ("file2" before "file10"). <0, 0, >0.
int CompareStrLogical(const QString &A, const QString &B);
// Ignores case and diacritics ("Élan" equals "elan"). <0, 0, >0.
int CompareTextIgnoreAccents(const QString &A, const QString &B);

QString EscapeAmpersands(const QString &S);
QString RemoveAmpersands(const QString &S);

// N letters from A to Y.
QString RandomLetters(int N);
// Fisher-Yates in place.
void ShuffleStrings(QStringList &List);

// Copies the text as Latin-1 (unmappable characters become '?') into Buf[0..H]: at most H + 1 characters,
// followed by a 0 byte only when fewer were copied. A full field carries no terminator.
void StrToAnsiBuf(const QString &S, char *Buf, int H);
