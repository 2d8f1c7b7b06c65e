#pragma once

// A labelled row of the output dialogs: the edit is named for translation and tells screen readers its label.

#include <QString>

class QFormLayout;
class QLabel;
class TMzEdit;

TMzEdit *AddLabelledEdit(QFormLayout *AForm, const QString &ALabel, const char *AName, bool AMasked = false,
                         QLabel **ALabelOut = nullptr);
