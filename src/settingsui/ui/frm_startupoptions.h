#pragma once

// "Startup Options": the start-up delay and "Start minimized". Owned by the settings dialog, which stores
// the controls through UpdateSettings only when it is itself confirmed.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

class TStartupOptionsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TStartupOptionsFrm(QWidget *AParent = nullptr);
    void UpdateControls();
    void UpdateSettings();

    QSpinBox *uDelay;
    QCheckBox *chMinimized;
    QPushButton *btOK;

protected:
    void showEvent(QShowEvent *AEvent) override;
};
