#pragma once

// The settings backup and restore progress window: a caption, "Please wait...", a bar (0..100 or a marquee
// drawn by a 100 ms timer) and a hidden "Cancel" button. It refuses to close until told it may; then it
// closes and frees itself.

#include "player/backup/backup_progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TBackupProgressFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TBackupProgressFrm(bool ANormal, QWidget *AParent = nullptr);

    // The window's messages (see TBackupProgressMsg).
    void OnAPP(orvanta::TBackupProgressMsg AMsg, int AParam);

    bool B = false;              // the window may close
    bool NormalProgress = false; // a 0..100 bar instead of a running marquee

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    void Tick();
};

namespace orvanta {
// Makes ShowBackupProgress open this window (modeless, on top of AParent's window).
void InstallBackupProgressWindow(QWidget *AParent = nullptr);
} // namespace orvanta
