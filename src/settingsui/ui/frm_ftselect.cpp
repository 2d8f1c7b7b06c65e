/*
 * Builds a modal checklist of the profile's file types, checked where the edited list names them.
 * On OK, ShowSelectFileTypes calls Store, which turns the rows back into that list through
 * CheckedFileTypes.
 */
#include "settingsui/ui/frm_ftselect.h"

#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "settingsui/beds/filetype_bed_values.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QListWidget>
#include <QVBoxLayout>

using orvanta::settingsui::named;

TSelectFTFrm::TSelectFTFrm(QStringList *AList, QWidget *AParent) : QDialog(AParent), FTList(AList)
{
    setObjectName(QStringLiteral("SelectFTFrm"));
    setWindowTitle(QStringLiteral("Select"));
    setSizeGripEnabled(true);
    auto *v = new QVBoxLayout(this);
    clFileTypes = named(new QListWidget(this), "clFileTypes");
    // Items run top to bottom and wrap into further columns of fixed 170 by 23 cells as the window
    // is resized.
    clFileTypes->setFlow(QListView::TopToBottom);
    clFileTypes->setWrapping(true);
    clFileTypes->setResizeMode(QListView::Adjust);
    clFileTypes->setUniformItemSizes(true);
    clFileTypes->setSpacing(0);
    v->addWidget(clFileTypes, 1);
    v->addLayout(orvanta::settingsui::dialogButtons(this, &btOK, &btCancel));
    resize(380, 300);
    // Without a loaded profile the list stays empty, and Store then writes whatever
    // CheckedFileTypes makes of no rows.
    if (Profile)
        for (const TFileTypeChoice &c : FileTypeChoices(*Profile->FileTypes, *FTList)) {
            auto *row = new QListWidgetItem(c.Name, clFileTypes);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
            row->setSizeHint(QSize(170, 23));
        }
    TranslateCaptions(this, QStringLiteral("SelectFileType.Captions"), false);
}

void TSelectFTFrm::showEvent(QShowEvent *AEvent)
{
    ApplyStandardFont(this);
    QDialog::showEvent(AEvent);
}

void TSelectFTFrm::Store()
{
    QList<TFileTypeChoice> rows;
    for (int i = 0; i < clFileTypes->count(); ++i)
        rows.append({clFileTypes->item(i)->text(), clFileTypes->item(i)->checkState() == Qt::Checked});
    *FTList = CheckedFileTypes(rows);
}

bool ShowSelectFileTypes(QStringList &AList, QWidget *AOwner)
{
    TSelectFTFrm f(&AList, AOwner);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Store();
    return true;
}
