#pragma once

// "AUX": the output of an auxiliary player and whether it attenuates the main playlist.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TTBar;

class TAuxSettingsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAuxSettingsFrm(QWidget *AParent = nullptr);

    QLabel *Label1;
    QComboBox *chOutIdx;
    QCheckBox *chAttMainPlaylist;
    QLabel *Label2;
    TTBar *tbPlaylistVol;
    QLabel *Label13;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void showEvent(QShowEvent *AEvent) override;
};
