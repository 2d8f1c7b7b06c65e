/*
 * Adds a label and an edit named AName as one form row and ties them together. It masks the input
 * when AMasked is set and returns the label through ALabelOut when that is given.
 */
#include "broadcast/ui/form_rows.h"

#include "controls/mz_accessible_controls.h"

#include <QFormLayout>
#include <QLabel>

TMzEdit *AddLabelledEdit(QFormLayout *AForm, const QString &ALabel, const char *AName, bool AMasked, QLabel **ALabelOut)
{
    auto *e = new TMzEdit;
    e->setObjectName(QLatin1String(AName));
    auto *l = new QLabel(ALabel);
    e->setAssociateLabel(l);
    if (AMasked)
        e->setEchoMode(QLineEdit::Password);
    AForm->addRow(l, e);
    if (ALabelOut)
        *ALabelOut = l;
    return e;
}
