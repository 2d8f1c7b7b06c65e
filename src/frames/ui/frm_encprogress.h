#pragma once

// The encoding progress window: converts its files one after another, each through the helper program,
// which reports to the window's own message socket. Closing it stops the running file at its next progress
// report and starts no further file; it then frees itself once the helper has ended.

#include "frames/convert/enc_progress.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProcess;
class QProgressBar;

namespace orvanta {
class TWndServer;
}

class TProgFrm : public QWidget
{
    Q_OBJECT
public:
    // AOwner owns the window; AFiles are converted in this order.
    TProgFrm(QWidget *AOwner, const QStringList &AFiles);
    ~TProgFrm() override;

    QLabel *Label2;
    QProgressBar *ProgressBar1;

    const orvanta::convert::TEncProgress &State() const { return FState; }
    QString ServerPath() const;
    // One progress message, as the helper sends it (AText: a failed file's reason); the answer. Files that
    // failed are listed to the operator once the window has ended.
    qint64 Message(qint64 AWParam, qint64 ALParam, const QString &AText = QString());

    // Shows the window and starts the first file.
    void Start();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void StartEncoding();
    // Frees the window when nothing runs any more, else hides it and lets the running file stop.
    void CloseWindow();
    void HelperEnded(QProcess *AProcess, int AFile);

    orvanta::convert::TEncProgress FState;
    std::unique_ptr<orvanta::TWndServer> FServer;
    int FRunningFile = 0; // the file whose helper has not reported its end yet
};

// The helper program that converts (default: orvanta_helper beside the running program).
QString ConverterHelperProgram();
void SetConverterHelperProgram(const QString &AProgram);

// The converter, then, when confirmed, the progress window on AFiles (owned by AOwner). Null when cancelled.
TProgFrm *ConvertFiles(QWidget *AOwner, const QStringList &AFiles);
