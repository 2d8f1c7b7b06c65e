#pragma once

// The Controls, DTMF, API, Scheduler and Relay pages' own controls beside their bound rows, the API page's
// check before OK and what OK does beyond writing their rows.

#include "settingsui/dialog/settings_bindings.h"
#include "services/settingsui/settings_windows.h"

class QWidget;

// The buttons under the bound rows of page APage (nullptr when it has none); they act on ADialog's controls.
QWidget *ControlPageFooter(int APage, QWidget *ADialog);
// Once the pages exist: the password masked, the weather keys hidden.
void PrepareControlPages(QWidget *ADialog);
// Enabling the remote interface with an empty password is refused; the question offers a new password.
// False keeps the dialog open.
bool CheckControlPages(QWidget *ADialog);
// After the rows were written: full volume without volume control, the DTMF delay line, the DTMF restart.
void ApplyControlPages(const QStringList &AWritten, const TControlValues &AValues, TSettingsDialogRun &ARun);
