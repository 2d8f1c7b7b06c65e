#pragma once

// The encoding progress window's state without its window: which of the files is being converted, whether
// the operator asked to stop, and how each progress message (0x806C) from the helper is answered. The
// window binds it: it starts the helper when told to, and closes (hidden while a helper still runs) or
// frees itself when told to.

#include <QString>
#include <QStringList>

class TProfileStd;

namespace orvanta::convert {

// Sent by the converter helper process, so it keeps its number.
constexpr quint32 WM_ENCPROGRESS = 0x806C;

// How a file ended: the lParam of wParam 2 (a failure's reason is the message's text).
enum TConvertEnd : qint64 { ceDone = 0, ceFailed = 1, ceStopped = 2 };

class TEncProgress
{
public:
    struct TReply
    {
        qint64 Result = 0; // the answer to the helper
        bool Start = false; // start the helper on FN with the settings below
        bool Close = false; // close the window
    };

    explicit TEncProgress(const QStringList &AFiles) : FilesList(AFiles), maxfile(int(AFiles.size())) {}

    // One progress message: wParam 0 sets the bar's maximum, 1 its position (answered 1 once the operator
    // asked to stop), 2 ends a file and starts the next one, taking the settings afresh from AProfile.
    // AText: the reason of a failed file.
    TReply Message(qint64 AWParam, qint64 ALParam, const TProfileStd &AProfile, const QString &AText = QString());
    // The operator closes the window: true when it may be freed now (nothing runs), false when it only
    // hides and waits for the helper to stop.
    bool CloseRequested();

    // "Encoding file 2 of 3...", with " [terminating]" once stopping.
    QString Caption() const;

    const QStringList FilesList;
    const int maxfile;
    int curfile = 0;
    bool EncStopFlag = false;
    bool Interrupted = false;
    int BarMax = 10;
    int BarPos = 0;
    QString FN, cmd, outdir, ext, preset;
    // "file: reason" of every file that failed.
    QStringList Failed;
};

} // namespace orvanta::convert
