#pragma once

// What the library's small dialogs share: their sizes in "windowpos.ini" and their button row.

class QBoxLayout;
class QDialog;
class QPushButton;
class QString;
class QWidget;

namespace orvanta::library {

// Width "W" and height "H" of ASection in the form-position file; nothing while its name is not set.
void ReadFormPos(QWidget &AForm, const QString &ASection);
void WriteFormPos(const QWidget &AForm, const QString &ASection);

// The right-aligned "OK" (default, component Button1) and "Cancel" (Button2) row of the library's small
// dialogs, added to ALayout; Cancel rejects, OK is for the caller to connect.
void AddOkCancel(QDialog &ADialog, QBoxLayout &ALayout, QPushButton *&AOk, QPushButton *&ACancel);

} // namespace orvanta::library
