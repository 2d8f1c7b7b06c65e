#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The desktop's folder picker starting at Folder; true and the chosen folder when the user confirms.
bool SelectFolder(QWidget *Parent, QString &Folder);
// Starts the dialog in the file's folder with the file's name (without its extension unless KeepExtension).
void PrepareFileDialog(QFileDialog *Dialog, const QString &FileName, bool KeepExtension);
class QUrl;

// Opens the shipped help page for a help file and topic (core/settings/help_pages.h) in the desktop's
// browser; false, with the operator told why, when no page is shipped or none could open it.
bool ShowHtmlHelp(const QString &HelpFile);
// Opens a file, folder or address with the desktop's program for it; false, with the operator told, when
// the desktop could not.
bool OpenWithDesktop(const QUrl &AUrl);
