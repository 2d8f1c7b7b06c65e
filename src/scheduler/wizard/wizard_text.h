#pragma once

// The action texts the scheduler wizard composes from the operator's answers: commands of the command
// language, file and folder names, special items. The wizard checks no input; the command that runs the
// text reports a problem. Double quotes are dropped from values that go between double quotes, so a value
// cannot end its argument early and add arguments of its own.

#include <QString>
#include <QStringList>

namespace orvanta::scheduler {

class TScheduleList;

// Page 1, "Perform an action".
enum TWizardAction { waStop, waNext, waSetVolume, waBackup, waEncoderSource, waStopOverlays, waEventGroup };

struct TWizardAnswers
{
    int Page = 1; // 1 action, 3 one track, 4 generate, 5 download, 6 relay
    // Page 1.
    TWizardAction Action = waStop;
    int Volume = 0; // 0..100
    int FadeMs = 0; // 0..30000
    QString BackupFile;
    int EncoderSource = 0; // 0 audio mix, 1 input 1, 2 input 2
    int GroupAction = 0;   // 0 enable, 1 disable
    QString Group;
    // Page 3 (one track from a folder; the track-list choice comes from its dialog).
    int GetFileMethod = 0; // 0 random, 1 newest, 2 oldest
    bool GetFileDelete = false;
    QString GetFileFolder;
    // Page 4.
    bool GenOnly = false;
    QString Template;
    QString GenFileName;
    // Page 5.
    bool Podcast = false;
    QString Url;
    QString SaveTo;
    // Page 6.
    bool RelayStart = true;
    QString RelayUrl;
};

// The result of "Next >" on pages 1, 3 (folder choice), 4, 5 and 6.
QString ComposeWizardText(const TWizardAnswers &A);

QString GetfileCommand(const QString &AFolder, int AMethod, bool ADelete);
QString GeneratorCommand(const QString &ATemplate, const QString &AOutFile);
QString RandomPlaylistCommand(const QString &AFolder);
QString RunProgramCommand(const QString &AProgram);
// The line-input dialog's item reduced to its file-name part (after the last path separator).
QString LineInputResult(const QString &AItemText);

// The insert-command dialog's result: a recognised command (not an existing folder's name) with ".command"
// appended, anything else as typed.
QString InsertCommandName(const QString &AText);
// An action of the actions list from that result: a final ".command" removed (without case).
QString ActionFromCommandName(const QString &AName);

// The distinct group names of the events without colour suffix, without case (first spelling kept), sorted
// without case.
QStringList WizardGroupNames(const TScheduleList &AList);
// The names of the "*.genprs" files of DataFolder + "Presets/LWeavePro/", without extension, sorted.
QStringList WizardTemplateNames();

} // namespace orvanta::scheduler
