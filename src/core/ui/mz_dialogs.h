#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The desktop's folder picker starting at Folder; true and the chosen folder when the user confirms.
bool SelectFolder(QWidget *Parent, QString &Folder);
// Starts the dialog in the file's folder with the file's name (without its extension unless KeepExtension).
void PrepareFileDialog(QFileDialog *Dialog, const QString &FileName, bool KeepExtension);
// Opens a help page (an HTML file or address) in the desktop's viewer; false when none could open it.
bool ShowHtmlHelp(const QString &HelpFile);
