/*
 * Edits one DSP chain in a two-column tree: a check box in column 0 and the name in column 1.
 * UpdateDSPListView rebuilds the tree from the chain, and it runs again whenever the chain reports
 * a change through OnChange. Buttons and a double-click act on the selected row once the optional
 * UACCallback agrees; they then call the chain's add, remove, move, start or stop and rebuild the
 * list. Two flags guard against re-entry. FDisableCheckUpdate keeps check changes made by code
 * from being taken as user toggles. FInCheck stops the change callback from rebuilding the tree
 * while a row's toggle is still running.
 */
#include "frames/ui/fr_dspmanager.h"

#include "audio/dsp/lv2_host.h"
#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_plugins.h"
#include "audio/ui/frm_vstparam.h"
#include "controls/dm_common.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/ui/frm_dspcompressor.h"
#include "frames/ui/frm_dspeq.h"
#include "frames/ui/frm_dsplist.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const TdmCommon &images()
{
    // One collection for every frame, freed with the application.
    static TdmCommon *c = new TdmCommon(qApp);
    return *c;
}

// Builds an auto-raise tool button with a hint and an icon looked up by name in the shared image
// collection.
QToolButton *makeButton(QWidget *AParent, const char *AName, const QString &AHint, const QString &AImage)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setToolTip(AHint);
    b->setIcon(images().icImages(AImage));
    b->setAutoRaise(true);
    return b;
}

} // namespace

bool PluginFamilyOff(const TDSPItemC &AItem)
{
    // Built-in items are never off. A VST item is off when no plug-in system ini is found or when
    // that ini forbids VST. Every other plug-in type counts as off.
    if (AItem.T == TDSPItemC::dspIntegrated)
        return false;
    if (AItem.PluginType == TDSPItemC::ptVST) {
        const TSystemIniBase *ini = GetPluginsSystemIni();
        return !ini || !ini->AllowVstPlugins;
    }
    return true;
}

TDSPManagerFr::TDSPManagerFr(QWidget *AOwner) : QWidget(AOwner)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    lDSP = new QTreeWidget(this);
    lDSP->setObjectName(QStringLiteral("lDSP"));
    // Column 0 holds only the check box, 25 pixels wide; column 1 holds the name and stretches to
    // fill the rest.
    lDSP->setColumnCount(2);
    lDSP->setHeaderLabels({QString(), QStringLiteral("Name")});
    lDSP->setHeaderHidden(true);
    lDSP->setRootIsDecorated(false);
    lDSP->setSelectionBehavior(QAbstractItemView::SelectRows);
    lDSP->setSelectionMode(QAbstractItemView::SingleSelection);
    lDSP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lDSP->header()->setStretchLastSection(true);
    lDSP->setColumnWidth(0, 25);
    v->addWidget(lDSP, 1);

    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    btDSPConfig = makeButton(this, "btDSPConfig", QStringLiteral("Configure"), QStringLiteral("settings"));
    btDSPAdd = makeButton(this, "btDSPAdd", QStringLiteral("Add"), QStringLiteral("Plus"));
    btDSPRemove = makeButton(this, "btDSPRemove", QStringLiteral("Remove"), QStringLiteral("minus"));
    btDSPUp = makeButton(this, "btDSPUp", QStringLiteral("Move up"), QStringLiteral("up"));
    btDSPDown = makeButton(this, "btDSPDown", QStringLiteral("Move down"), QStringLiteral("down"));
    // Tag holds the step a move button adds to the selected index: -1 for up, 1 for down.
    btDSPUp->setProperty("Tag", -1);
    btDSPDown->setProperty("Tag", 1);
    for (QToolButton *b : {btDSPConfig, btDSPAdd, btDSPRemove, btDSPUp, btDSPDown})
        row->addWidget(b);
    row->addStretch(1);
    v->addLayout(row);

    connect(btDSPConfig, &QToolButton::clicked, this, [this] { btDSPConfigClick(btDSPConfig); });
    connect(btDSPAdd, &QToolButton::clicked, this, [this] { btDSPAddClick(); });
    connect(btDSPRemove, &QToolButton::clicked, this, [this] { btDSPRemoveClick(); });
    connect(btDSPUp, &QToolButton::clicked, this, [this] { btDSPMoveClick(btDSPUp); });
    connect(btDSPDown, &QToolButton::clicked, this, [this] { btDSPMoveClick(btDSPDown); });
    // A double-click opens the settings just like the Configure button, but the permission
    // callback is asked with the list as the control.
    connect(lDSP, &QTreeWidget::itemDoubleClicked, this, [this] { btDSPConfigClick(lDSP); });
    // itemChanged fires for column 1 too (text and colour set during a rebuild); only column 0,
    // the check box, counts as a toggle.
    connect(lDSP, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *AItem, int AColumn) {
        if (AColumn == 0)
            lDSPItemChecked(AItem);
    });
    TranslateProperty(this, GetLangFileName(), QStringLiteral("DSPManager.Hints"), QStringLiteral("Hint"), false);
}

TDSPManagerFr::~TDSPManagerFr()
{
    // Unhooks the callback so the chain cannot call into a destroyed frame; the QPointer is null
    // if the chain was destroyed first.
    if (FDSPManager)
        FDSPManager->OnChange = nullptr;
}

void TDSPManagerFr::SetDSPManager(TDSPManager *AValue)
{
    // Only a different previous chain is unhooked; passing the same chain again just replaces its
    // callback.
    if (FDSPManager && FDSPManager != AValue)
        FDSPManager->OnChange = nullptr;
    FDSPManager = AValue;
    if (FDSPManager) {
        // The callback captures this, which is why the destructor and a change of chain both clear
        // it.
        FDSPManager->OnChange = [this](TDSPManager *) {
            // A box's own change already shows; rebuilding would free the row whose change is running.
            if (!FInCheck)
                UpdateDSPListView();
            // The "eqpreset" command changes an item's gains behind the window's back.
            if (TEqDSPFrm *w = EqualizerWindow(); w && w->D && !w->SlidersMatchItem() && FDSPManager->DSPList)
                for (int i = 0; i < FDSPManager->DSPList->Count(); ++i)
                    if (FDSPManager->DSPList->Items(i) == w->D)
                        RefreshEqualizerWindow(w->D);
        };
    }
    // The list is rebuilt even for a null chain, which leaves it empty.
    UpdateDSPListView();
}

void TDSPManagerFr::UpdateDSPListView()
{
    // The flag stays set through the whole rebuild, so the setCheckState calls on new rows do not
    // start or stop any items.
    FDisableCheckUpdate = true;
    // The selection is kept by row index. For example, with 3 items and row 2 selected, removing
    // row 2 leaves 2 rows, so nothing is selected afterwards.
    const int sel = SelectedIndex();
    lDSP->setUpdatesEnabled(false);
    lDSP->clear();
    if (FDSPManager && FDSPManager->DSPList) {
        // Rows of switched-off plug-in families get the disabled text colour but remain checkable;
        // the check handler refuses them.
        const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
        for (int i = 0; i < FDSPManager->DSPList->Count(); ++i) {
            const TDSPItemC *d = FDSPManager->DSPList->Items(i);
            auto *row = new QTreeWidgetItem(lDSP);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(0, d->State == TDSPItemC::psActive ? Qt::Checked : Qt::Unchecked);
            row->setText(1, d->DispName);
            if (PluginFamilyOff(*d))
                row->setForeground(1, grey);
        }
    }
    if (sel >= 0 && sel < lDSP->topLevelItemCount())
        lDSP->setCurrentItem(lDSP->topLevelItem(sel));
    lDSP->setUpdatesEnabled(true);
    FDisableCheckUpdate = false;
    lDSP->viewport()->update();
}

// With no callback set, every action is allowed.
bool TDSPManagerFr::Allowed(QWidget *AControl) { return !UACCallback || UACCallback(this, AControl); }

int TDSPManagerFr::ActionIndex(QWidget *AControl)
{
    if (!Allowed(AControl) || !FDSPManager || !FDSPManager->DSPList)
        return -1;
    return SelectedIndex();
}

int TDSPManagerFr::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> sel = lDSP->selectedItems();
    // With single selection, the first selected item is the only one.
    return sel.isEmpty() ? -1 : lDSP->indexOfTopLevelItem(sel.first());
}

void TDSPManagerFr::btDSPAddClick()
{
    if (!Allowed(btDSPAdd) || !FDSPManager || !FDSPManager->DSPList)
        return;
    // The chooser is parented to the top-level window; cancelling it, or accepting with no choice,
    // adds nothing.
    TDSPListFrm dlg(window());
    if (dlg.exec() == QDialog::Accepted && dlg.SelectedDSP) {
        // The new item is filled from the chosen one and set off, so nothing starts until its box
        // is checked.
        TDSPItemC *d = FDSPManager->DSPList->Add();
        dlg.SelectedDSP->AssignTo(*d);
        d->State = TDSPItemC::psOff;
        UpdateDSPListView();
    }
    lDSP->viewport()->update();
}

void TDSPManagerFr::btDSPRemoveClick()
{
    const int idx = ActionIndex(btDSPRemove);
    if (idx < 0)
        return;
    TDSPItemC *d = FDSPManager->DSPList->Items(idx);
    // A built-in equaliser or compressor item has its window closed before the item is deleted.
    if (d->T == TDSPItemC::dspIntegrated) {
        if (d->IntDSPKind == TDSPItemC::dspEqualizer)
            CloseEqualizerWindow();
        else if (d->IntDSPKind == TDSPItemC::dspCompressor)
            CloseCompressorWindow();
    }
    // The item is marked off and stopped before Delete removes it from the chain.
    d->State = TDSPItemC::psOff;
    FDSPManager->StopDSP(idx);
    FDSPManager->DSPList->Delete(idx);
    UpdateDSPListView();
}

void TDSPManagerFr::btDSPMoveClick(QToolButton *ASender)
{
    const int idx = ActionIndex(ASender);
    if (idx < 0)
        return;
    // For example, index 0 with Up gives -1 and the move is dropped; index 1 of 3 with Down gives
    // 2.
    const int target = idx + ASender->property("Tag").toInt();
    if (target < 0 || target >= FDSPManager->DSPList->Count())
        return;
    FDSPManager->DSPList->Move(idx, target);
    UpdateDSPListView();
    // The selection follows the moved item instead of staying at its old index, which the rebuild
    // would otherwise keep.
    lDSP->setCurrentItem(lDSP->topLevelItem(target));
    // After the order changes, the chain's items are started again.
    FDSPManager->StartAllDSPs();
}

void TDSPManagerFr::lDSPItemChecked(QTreeWidgetItem *AItem)
{
    // Rebuilds and the uncheck helper set FDisableCheckUpdate, so the check changes they make stop
    // here.
    if (FDisableCheckUpdate || !FDSPManager || !FDSPManager->DSPList)
        return;
    const int idx = lDSP->indexOfTopLevelItem(AItem);
    if (idx < 0 || idx >= FDSPManager->DSPList->Count())
        return;
    TDSPItemC *d = FDSPManager->DSPList->Items(idx);
    // FInCheck stays true until this returns, so an OnChange fired by StartDSP or StopDSP does not
    // rebuild the tree and free AItem mid-handler.
    const QScopedValueRollback<bool> inCheck(FInCheck, true);
    // Reverting the box raises itemChanged again; the flag keeps that from re-entering this
    // handler.
    auto uncheck = [this, AItem] {
        FDisableCheckUpdate = true;
        AItem->setCheckState(0, Qt::Unchecked);
        FDisableCheckUpdate = false;
    };
    // Unchecked: the item is set off and stopped, and there is nothing to revert.
    if (AItem->checkState(0) != Qt::Checked) {
        d->State = TDSPItemC::psOff;
        FDSPManager->StopDSP(idx);
        return;
    }
    // A switched-off family is never started; the box is reverted before the warning is shown.
    if (PluginFamilyOff(*d)) {
        uncheck();
        MyMessageBox(QStringLiteral("Plugins of this type are turned off. Please click the \"+\" button and turn on "
                                    "plugins (LV2 or Winamp DSP)."),
                     QStringLiteral("Plugins"), orvanta::MB_ICONWARNING);
        return;
    }
    d->State = TDSPItemC::psActive;
    FDSPManager->StartDSP(idx);
    // A plug-in that failed to start was reported by the chain and stays off.
    if (!FDSPManager->IsRunning(idx)) {
        d->State = TDSPItemC::psOff;
        uncheck();
    }
}

void TDSPManagerFr::btDSPConfigClick(QWidget *ASender)
{
    const int idx = ActionIndex(ASender);
    if (idx < 0)
        return;
    TDSPItemC *d = FDSPManager->DSPList->Items(idx);
    if (d->T == TDSPItemC::dspIntegrated) {
        if (d->IntDSPKind == TDSPItemC::dspEqualizer)
            ShowEqualizerWindow(d);
        else if (d->IntDSPKind == TDSPItemC::dspCompressor)
            ShowCompressorWindow(d);
        return;
    }
    // Only a VST item with a handle gets a parameter window; any other plug-in does nothing here.
    if (d->PluginType == TDSPItemC::ptVST && d->H)
        OpenPluginWindow(idx);
}

void TDSPManagerFr::OpenPluginWindow(int AIndex)
{
    TDSPItemC *d = FDSPManager->DSPList->Items(AIndex);
    // The generic window is the plug-in's editor here: one without parameters has nothing to show.
    if (lv2::GetParamCount(d->H) <= 0) {
        MyMessageBox(QStringLiteral("No parameters window available"), QStringLiteral("VST"),
                     orvanta::MB_ICONINFORMATION);
        return;
    }
    // A window the chain already keeps for this index is shown again and raised instead of making
    // a second one.
    if (auto *w = qobject_cast<QWidget *>(FDSPManager->ParamWindow(AIndex))) {
        w->show();
        w->raise();
        return;
    }
    // The window is made without a parent; the chain keeps it by index through SetParamWindow.
    auto *frm = new TFrmVSTParam(d->H);
    lv2::PluginInfo info;
    if (lv2::GetInfo(d->H, info))
        frm->setWindowTitle(info.Name);
    // The text UI gets a 500 by 400 starting size.
    if (VSTUseTextUI)
        frm->resize(500, 400);
    if (QWidget *main = window())
        frm->move(main->geometry().center() - frm->rect().center());
    FDSPManager->SetParamWindow(AIndex, frm);
    frm->show();
}
