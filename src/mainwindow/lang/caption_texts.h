#pragma once

// The texts the main window composes from translated pieces: its caption and the silence-detector and
// scheduler panels of the status bar. Every piece is inserted as a value: a translated text or a file name
// holding "%1" or "%s" shows as written.

#include <QString>

namespace orvanta::lang {

struct TCaptionParts
{
    QString Title;          // the window title text ("Orvanta (version)")
    QString PlaylistFile;   // the file of the displayed playlist page; empty when none
    QString LastEventTitle; // of the scheduler's last started event
    QString ScheduleFile;   // the scheduler's current schedule file
    QString ProfileFile;    // the current profile file
};

// "<title> [- <playlist file name> ][\[[<schedule file name>/]<event>\]]", before the blanks are
// collapsed: the schedule file is named only when its title differs from the profile's.
QString ComposeCaption(const TCaptionParts &AParts);

// Each run of three blanks becomes one, then each run of two, left to right.
QString CollapseCaptionBlanks(QString AText);

// The shared on and off words (s7, s8).
QString OnOffWord(bool AOn);
// "<name>: <on/off word>".
QString SilencePanelText(const QString &ADetectorName, const QString &AOnOff);
// "<item caption without &>: <on/off word> <[MAN] in manual mode>".
QString SchedulePanelText(const QString &AItemCaption, const QString &AOnOff, bool AManual);

} // namespace orvanta::lang
