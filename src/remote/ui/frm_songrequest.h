#pragma once

// The "Requested songs" window: one request list, a Close button, its place kept in "windowpos.ini".
// Modeless and without owner; closing frees it, so the next ShowSongRequests builds it anew.

#include <QWidget>

class QPushButton;
class TMzPosSave;
class TSongRequestFr;

class TSongRequestFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TSongRequestFrm(QWidget *AParent = nullptr);
    ~TSongRequestFrm() override;

    TSongRequestFr *Frame;
    QPushButton *Button3; // Close
    TMzPosSave *PosSave;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
};

// Shows the window, building it first when there is none.
void ShowSongRequests();
// The window, or nullptr while there is none.
TSongRequestFrm *SongRequestWindow();
