/*
 * Edits the list of start-up commands held in PlayerIni->AutostartCommands. The constructor copies
 * the stored list into a list widget, and the tool buttons add, edit and delete rows only in that
 * widget. ShowAutoexecCommands writes Rows back only when the dialog ends with OK. Captions, hints
 * and fonts are applied on each show rather than at construction.
 */
#include "settingsui/ui/frm_autoexec.h"

#include "controls/frm_myinputquery.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "scheduler/ui/frm_eventactions.h"
#include "settingsui/startup/startup_values.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

using orvanta::settingsui::named;

TAutoexecFrm::TAutoexecFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("AutoexecFrm"));
    setWindowTitle(QStringLiteral("Startup commands"));
    setSizeGripEnabled(true);
    auto *v = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    // Each tool button is icon-only. Auto-default is turned off so that Enter in the dialog does
    // not trigger a focused tool button instead of OK.
    const auto tool = [this, tools](const char *AName, QStyle::StandardPixmap AIcon, const QString &AHint) {
        auto *b = named(new QPushButton(style()->standardIcon(AIcon), QString(), this), AName);
        b->setToolTip(AHint);
        b->setAutoDefault(false);
        tools->addWidget(b);
        return b;
    };
    btAdd = tool("btAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Add action"));
    btEdit = tool("btEdit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Edit action"));
    btDelete = tool("btDelete", QStyle::SP_TrashIcon, QStringLiteral("Delete action"));
    tools->addStretch(1);
    v->addLayout(tools);
    lActions2 = named(new QListWidget(this), "lActions2");
    lActions2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lActions2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(lActions2, 1);
    v->addLayout(orvanta::settingsui::dialogButtons(this, &btOK, &btCancel));
    resize(420, 300);
    // Rows start as the stored commands, in stored order.
    lActions2->addItems(PlayerIni->AutostartCommands);
    connect(btAdd, &QPushButton::clicked, this, &TAutoexecFrm::AddAction);
    connect(btEdit, &QPushButton::clicked, this, &TAutoexecFrm::EditAction);
    connect(btDelete, &QPushButton::clicked, this, &TAutoexecFrm::DeleteAction);
}

void TAutoexecFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("AutoexecStartup"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("AutoexecStartup.Hints"), QStringLiteral("Hint"), false);
    ApplyAuxFont(this);
    // This runs after the hints are translated, so the empty button captions are filled from the
    // translated hints.
    if (SystemIni && SystemIni->ScreenReaderMode)
        SetEmptyCaptionsFromHints(this);
    QDialog::showEvent(AEvent);
}

void TAutoexecFrm::AddAction()
{
    orvanta::scheduler::TInsCommandFrm ins(this);
    if (ins.exec() != QDialog::Accepted)
        return;
    // The chosen command is appended as the last row; cancelling the picker adds nothing.
    lActions2->addItem(AutoexecRowText(ins.FName));
}

void TAutoexecFrm::EditAction()
{
    const QList<QListWidgetItem *> rows = lActions2->selectedItems();
    // With no row or several rows selected, Edit does nothing.
    if (rows.size() != 1)
        return;
    // The row's current text is offered as the starting value.
    rows.first()->setText(MyInputBox(QStringLiteral("Edit"), QString(), rows.first()->text(), this));
}

void TAutoexecFrm::DeleteAction()
{
    const QList<QListWidgetItem *> rows = lActions2->selectedItems();
    if (rows.isEmpty())
        return;
    // One confirmation covers the whole selection; any answer but Yes keeps every row.
    if (MyMessageBox(LangStrings[31], QStringLiteral("Delete action"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) != orvanta::IDYES)
        return;
    // Deleting a QListWidgetItem also removes it from its list widget.
    qDeleteAll(rows);
}

QStringList TAutoexecFrm::Rows() const
{
    QStringList rows;
    for (int i = 0; i < lActions2->count(); ++i)
        rows << lActions2->item(i)->text();
    return rows;
}

bool ShowAutoexecCommands(QWidget *AOwner)
{
    TAutoexecFrm f(AOwner);
    if (f.exec() != QDialog::Accepted)
        return false;
    // Rows is read top to bottom, so the stored order follows what the user sees.
    PlayerIni->AutostartCommands = f.Rows();
    return true;
}
