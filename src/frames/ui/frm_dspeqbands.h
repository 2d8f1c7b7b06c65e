#pragma once

// The band settings dialog "EQ Bands": number of bands, their centre frequencies, bandwidth and range,
// shared by every equaliser.

#include <QDialog>

#include <array>

class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

class TDSPEqBandsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDSPEqBandsFrm(QWidget *AParent = nullptr);

    QSpinBox *uBandsNum;
    std::array<QSpinBox *, 12> uBand{};
    QDoubleSpinBox *uBandwidth;
    QSpinBox *uRange;
    QPushButton *Button1; // OK
    QPushButton *Button2; // Cancel

    void EnableBandRows();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void OkClick();
};
