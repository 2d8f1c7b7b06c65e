#pragma once

// The search page's folder loader: walks a folder and its subfolders on a worker thread, registers every
// playable file in the track database with its information and length cached, counts them for the
// progress display and hands the (track id, file) list to the page with a sent notice.

#include "core/items/basetype.h"

#include <QList>
#include <QPointer>
#include <QThread>

#include <atomic>

class TSearchLoadFolderThrd;

// Sent to the page when the walk is complete; the page copies the loader's List() while it handles it. Not
// sent after a stop.
struct TSearchFolderLoaded
{
    TSearchLoadFolderThrd *Loader = nullptr;
};

class TSearchLoadFolderThrd : public QThread
{
public:
    // Created idle; the owner starts it. AWnd lives on the main thread.
    TSearchLoadFolderThrd(QObject *AWnd, const QString &AFolder);
    // Stops the walk and waits for its end.
    ~TSearchLoadFolderThrd() override;

    // Asks the walk to end and waits for it at most 3000 ms; true when it has ended.
    bool Stop();
    QString Folder() const { return FFolder; }
    // Files found so far (any thread, for display).
    int Found() const { return FFound.load(std::memory_order_relaxed); }
    // The files found, in walk order; read only while the completion notice is handled.
    const QList<TLibraryTrack> &List() const { return FList; }

protected:
    void run() override;

private:
    void LoadFolder();
    void AddFile(const QString &AFileName);
    bool Terminated() const;

    const QString FFolder;
    QPointer<QObject> FWnd;
    QList<TLibraryTrack> FList;
    std::atomic<int> FFound{0};
};
