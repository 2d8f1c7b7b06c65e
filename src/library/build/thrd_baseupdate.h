#pragma once

// The library builder of one "makelibrary" command: reads every playable file of its sources, caches its
// information and length, runs the analyses the options ask for, writes changed additional information
// back, adds the track to the library and, after a complete run, takes out the library's tracks it did
// not meet. Runs just below normal priority; stopped through requestInterruption().

#include "library/build/makelibrary_params.h"
#include "library/build/track_analyse.h"

#include <QSet>
#include <QStringList>
#include <QThread>

#include <memory>

class TBaseIni;

class TBaseUpdateThrd : public QThread
{
public:
    // On the caller's thread: finds or creates the library and reads "base.ini".
    TBaseUpdateThrd(const QString &ALibraryName, const QStringList &ADirs, const TMakeLibraryParams &AParams);
    ~TBaseUpdateThrd() override;

    QString LibraryName() const { return FLibraryName; }
    int LibraryId() const { return FLibraryId; }
    // After the run: why the library's unmet tracks were kept although the command asked for a complete
    // picture (a source missing or unreadable, a stop, an error); empty otherwise.
    QString KeptReason() const { return FKeptReason; }
    int RemovedCount() const { return FRemoved; }

protected:
    void run() override;

private:
    void Execute();
    void ProcessFolder(const QString &APath);
    void ProcessPlaylist(const QString &APath);
    void ProcessFile(const QString &AFileName);
    void ProcessQueued();
    void ProcessRead(const QString &AFileName, TPlaylistEntry &AEntry, int ARead);
    void KeepLibrary(const QString &AReason);
    bool Terminated() const;

    int FLibraryId = -1;
    QString FLibraryName;
    std::unique_ptr<TBaseIni> BaseIni;
    QStringList FSources;
    TMakeLibraryParams FParams;
    QStringList FExt;
    TSilenceThresholds FThresholds;
    QSet<qint64> FIds; // the library's tracks not yet met in this run
    QStringList FQueued; // met files waiting to be read together
    int FPassed = 0;
    bool FSingleFile = false; // a source was a single file: nothing is removed (not worth a log line)
    QString FKeptReason;
    int FRemoved = 0;
};
