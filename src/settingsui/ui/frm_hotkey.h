#pragma once

// The hot-key window: a key box and a switch per action of the profile's hot keys. A click on a key box (or
// Space on it) captures the next key; every change reaches the profile at once, so there is no Cancel.

#include "settingsui/hotkeys/hot_key_table.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QFrame;
class QPushButton;
class TMzHotKey;
class TProfile;

class TfrmHK : public QDialog
{
    Q_OBJECT
public:
    TfrmHK(TProfile &AProfile, QWidget *APopupParent);

    QCheckBox *CheckBox0; // "All"
    QMap<int, QCheckBox *> CheckBoxes; // by item; item 9 shares item 1's
    QMap<int, TMzHotKey *> KeyBoxes;
    QFrame *HKPanel;
    QPushButton *btnOK;
    const orvanta::THotKeyTable &Table() const { return FTable; }

    // The check boxes and key boxes from the profile.
    void Refresh();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void StartCapture(int AItem);
    bool HandleKey(QKeyEvent *AEvent);
    orvanta::THotKeyTable FTable;
    bool FProfileGone = false;
};

// Closes an open hot-key window and opens a new one over APopupParent (not modal).
void ShowHotKeys(QWidget *APopupParent);
// The open hot-key window, or nullptr.
TfrmHK *OpenHotKeysWindow();
