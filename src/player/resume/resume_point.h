#pragma once

// The resume point: the item the main player was playing and where, in an INI file (UTF-16 LE, section
// "LastFile"), so that playback can continue after a restart.

#include <QString>

struct TResumePoint {
    QString FileName; // empty: no resume point
    int Pos = 0;      // ms
    int Idx = -1;
};

// Written atomically; its ".bak" is refreshed only after a save that succeeded. False on a write error.
bool SaveResumePoint(const QString &AFileName, const TResumePoint &APoint);
// Missing keys give the defaults; an unreadable or missing file is restored from its ".bak" first and
// reads as an empty point when that fails too.
TResumePoint LoadResumePoint(const QString &AFileName);
