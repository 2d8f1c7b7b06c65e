#pragma once

// Where the track database lives, as the MySQL and SQLite dialogs edit it, and the trial connection that
// "Test" runs off the window's thread.

#include <QObject>
#include <QString>

#include <memory>

class QThread;
class TSystemIni;

struct TMySqlValues
{
    QString Host;
    QString User;
    QString Pass;
    QString Database;

    static TMySqlValues Load(const TSystemIni &AIni);
    void Store(TSystemIni &AIni) const;
    // Empty when the database name is one the connection accepts, else why not.
    QString CheckDatabaseName() const;
};

struct TSQLiteValues
{
    bool Dedicated = false;
    QString SharedPath;
    QString DedicatedPath;

    static TSQLiteValues Load(const TSystemIni &AIni);
    void Store(TSystemIni &AIni) const;
};

// One trial connection at a time on a thread of its own; Finished arrives on the owner's thread. The
// connection's own time-outs bound how long it runs; the destructor waits for a trial still running.
class TMySqlTrial : public QObject
{
    Q_OBJECT
public:
    explicit TMySqlTrial(QObject *AParent = nullptr);
    ~TMySqlTrial() override;

    // False when a trial runs already.
    bool Start(const TMySqlValues &AValues);
    bool Running() const;

    // "Connection successful." or "Error: " and the reason.
    static QString ResultText(bool AOk, const QString &AError);

Q_SIGNALS:
    void Finished(bool AOk, const QString &AText);

private:
    std::unique_ptr<QThread> FThread;
};
