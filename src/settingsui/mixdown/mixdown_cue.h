#pragma once

// The CUE sheet written beside a mix-down: a three-line header, then four lines per track with where it
// begins in the output.

#include <QString>
#include <QStringList>

// "mm:ss:ff" of a position in ms: minutes not limited to two digits, frames of 1/75 s rounded to the
// nearest and at most 74.
QString CueIndexTime(qint64 AMs);

class TCueSheet
{
public:
    // AFileName: the output file without its folder; AType e.g. "MP3".
    void AddHeader(int AYear, const QString &AFileName, const QString &AType);
    // A double quote in the title or performer becomes a single quote, so no line is cut short.
    void AddTrack(int ATrackNo, const QString &ATitle, const QString &APerformer, qint64 AStartMs);
    const QStringList &Lines() const { return FLines; }
    void Clear() { FLines.clear(); }
    // UTF-8 with a byte-order mark and CR LF, through a temporary file and a rename; false with AError set.
    bool Save(const QString &AFileName, QString &AError) const;

private:
    QStringList FLines;
};
