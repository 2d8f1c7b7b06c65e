#pragma once

// The editor of one DSP chain: its items with a check box each (on or off); add, remove, move and the
// settings of the selected item. Built-in items open the equaliser or compressor window, a plug-in its
// parameter window.

#include <QPointer>
#include <QWidget>

#include "audio/dsp/ov_dspmanager.h"

#include <functional>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDSPItemC;

// True when the item is a plug-in whose family is switched off (it is drawn grey and cannot start). The
// Winamp DSP family has no peer here and is always off.
bool PluginFamilyOff(const TDSPItemC &AItem);

class TDSPManagerFr : public QWidget
{
    Q_OBJECT
public:
    // Asked before every button action and the double-click, with the control used; unset allows all.
    using TUACCallback = std::function<bool(TDSPManagerFr *AFrame, QWidget *AControl)>;

    explicit TDSPManagerFr(QWidget *AOwner);
    ~TDSPManagerFr() override;

    TDSPManager *DSPManager() const { return FDSPManager; }
    // Not owned; the frame follows the chain's changes until it is destroyed or given another chain.
    void SetDSPManager(TDSPManager *AValue);
    bool VSTUseTextUI = false;
    TUACCallback UACCallback;

    void UpdateDSPListView();

    QTreeWidget *lDSP;
    QToolButton *btDSPConfig;
    QToolButton *btDSPAdd;
    QToolButton *btDSPRemove;
    QToolButton *btDSPUp;
    QToolButton *btDSPDown;

    // The button handlers (also what the buttons run).
    void btDSPAddClick();
    void btDSPRemoveClick();
    void btDSPMoveClick(QToolButton *ASender);
    void btDSPConfigClick(QWidget *ASender);

private:
    bool Allowed(QWidget *AControl);
    int SelectedIndex() const;
    // The selected row when the action is allowed and there is a chain; -1 otherwise.
    int ActionIndex(QWidget *AControl);
    void lDSPItemChecked(QTreeWidgetItem *AItem);
    void OpenPluginWindow(int AIndex);

    // The chain may go before the frame at program end.
    QPointer<TDSPManager> FDSPManager;
    bool FDisableCheckUpdate = false;
    bool FInCheck = false;
};
