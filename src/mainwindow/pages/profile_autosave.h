#pragma once

// The delayed profile save: a request starts the one-shot timer unless it already runs, so a burst of tab
// changes gives one save, one interval after the first request; when it fires the profile is saved only
// when it has auto-save on. Main thread only.

#include <QMetaObject>

#include <functional>

class QTimer;

class TProfileAutoSave
{
public:
    // ATimer: the window's one-shot timer (not owned); ASave runs the save.
    TProfileAutoSave(QTimer *ATimer, std::function<void()> ASave);
    ~TProfileAutoSave();
    TProfileAutoSave(const TProfileAutoSave &) = delete;
    TProfileAutoSave &operator=(const TProfileAutoSave &) = delete;
    void Request();
    // An auto-save requested so far is dropped (after a profile load).
    void Cancel();

private:
    void Fired();

    QTimer *FTimer;
    std::function<void()> FSave;
    QMetaObject::Connection FConnection;
};
