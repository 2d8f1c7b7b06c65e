#pragma once

// The "makelibrary" command's text: "<options>" block, library name and sources, separated by "|".

#include <QString>
#include <QStringList>

struct TMakeLibraryParams
{
    bool Valid = false; // an options block was present
    bool Normalize = false;
    double NormalizeTarget = 0; // LUFS
    bool NormalizeSkip = false;
    bool Silence = false;
    bool SilenceSkip = false;
    bool Mixpoint = false;
    double MixpointThreshold = 0; // dB
    bool MixpointSkip = false;
    bool Bpm = false;
    bool BpmSkip = false;

    bool operator==(const TMakeLibraryParams &) const = default;
};

// Fills AParams from a leading "<...>" block of AText and removes the block (AText is trimmed). Numbers are
// read in the C locale; one that is not a finite number gives the default (-9 LUFS, -14 dB).
void ParseMakeLibraryParams(TMakeLibraryParams &AParams, QString &AText);
// The first "|" part is the name, the others the sources, each trimmed and without one pair of enclosing
// quotes. Empty sources are left out.
void ParseMakeLibrarySources(const QString &AText, QString &AName, QStringList &ASources);
// The library name of a whole command text ("makelibrary " and what follows).
QString GetMakeLibraryName(const QString &ACommandText);
