#pragma once

#include <QString>

// Desktop and power services over the freedesktop D-Bus interfaces. Each returns false with a message in
// *Error when the service refused or is missing.

// Opens the file manager with the file selected (org.freedesktop.FileManager1); without that service, opens
// the file's folder with xdg-open.
bool ShowFileInExplorer(const QString &FileName, QString *Error = nullptr);

// Asks logind to power off or restart the computer without an interactive confirmation.
bool PowerOffComputer(QString *Error = nullptr);
bool RebootComputer(QString *Error = nullptr);
