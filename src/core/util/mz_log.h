#pragma once

// A text log of its own for one feature: lines are accepted from any thread without touching the disk on
// the caller's thread; a writer thread ("LogWriter") appends them in batches and keeps the file below its
// size limit by moving it to a single previous generation ("_prv" before the extension).

#include <QString>
#include <QStringConverter>

#include <memory>

class TLogWriter;

class TLog
{
public:
    // AMaxSizeMB: 0 or less never rotates. A new file starts with the encoding's byte-order mark.
    TLog(const QString &AFileName, int AMaxSizeMB, QStringConverter::Encoding AEncoding);
    // Writes what is queued; returns when that is done or after 2000 ms, whichever comes first.
    ~TLog();
    TLog(const TLog &) = delete;
    TLog &operator=(const TLog &) = delete;

    // With AppendDateTime the line is "[yyyy-mm-dd hh:nn:ss] S", the time taken now.
    void Log(const QString &S, bool AppendDateTime);

    QString FileName() const { return FFN; }
    // For health checks and tests: lines not yet taken by the writer, and writes that failed so far.
    bool HasQueuedLines() const;
    int FailedWrites() const;

private:
    TLogWriter *LW = nullptr; // handed to a helper thread on destruction
    QString FFN;
};

QString GetPrevLogFileName(const QString &AFileName);
// 0 when the file cannot be read.
qint64 GetLogFileSize(const QString &AFileName);
// Moves the file to its previous-generation name when it is larger than AMaxSizeMB megabytes (0 or less:
// never).
void RotateLogFile(const QString &AFileName, int AMaxSizeMB);
