#pragma once

// The add dialog "DSP": every effect that can be added, and the switches of the two plug-in families.

#include <QDialog>

#include <memory>

class QListWidget;
class QPushButton;
class TDSPItemC;
class TDSPItemsC;
class TMzConfirmCheckBox;

class TDSPListFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDSPListFrm(QWidget *AParent = nullptr);
    ~TDSPListFrm() override;

    QListWidget *ListView1;
    QPushButton *Button1; // OK
    QPushButton *Button2; // Cancel
    TMzConfirmCheckBox *Label45;      // Winamp DSP plug-ins: no peer here, kept and shown grey
    TMzConfirmCheckBox *chVstplugins; // VST plug-ins (LV2)
    QPushButton *Button3;             // Plugin folders...
    QPushButton *Button4;             // Refresh list (hidden)

    // The effects that can be added; owned.
    TDSPItemsC *L() const { return FL.get(); }
    // The dialog's result: the chosen item of L, or nullptr.
    TDSPItemC *SelectedDSP = nullptr;

    void RefreshList();
    void Button3Click();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FamilySwitched(TMzConfirmCheckBox *ABox);
    void OkClick();

    std::unique_ptr<TDSPItemsC> FL;
    bool FInit = false;
};
