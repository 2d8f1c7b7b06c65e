#pragma once

// Preset files: one text per file named after the preset, in one folder with one extension (teasers use
// "Presets/Teasers/*.prs" of the data folder). A preset name is a plain file name: one that would reach
// another folder is refused.

#include <QString>
#include <QStringList>

// Every AFolder/*.AExt file (top folder only) in the order the file system lists them; a missing folder or
// an invalid path gives an empty list.
QStringList GetPresetList(const QString &AFolder, const QString &AExt);
// AFolder + AName + "." + AExt; empty when AName is no plain file name.
QString PresetFileName(const QString &AFolder, const QString &AName, const QString &AExt);
// Creates the folder when missing and writes AText as UTF-8 (an existing preset is replaced). Empty on
// success, else "Unable to save preset: " and the reason.
QString SavePresetText(const QString &AFolder, const QString &AName, const QString &AExt, const QString &AText);
// Reads a preset as UTF-8; false with "Unable to load preset: " and the reason.
bool LoadPresetText(const QString &AFileName, QString &AText, QString &AError);
QString TeaserPresetFolder();
