/*
 * Runs the delayed profile save on the window's timer. Requests made while the timer runs are
 * merged into one. When the timer fires, the save runs only if a profile exists and has auto-save
 * on.
 */
#include "mainwindow/pages/profile_autosave.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"

#include <QTimer>

TProfileAutoSave::TProfileAutoSave(QTimer *ATimer, std::function<void()> ASave)
    : FTimer(ATimer), FSave(std::move(ASave))
{
    FTimer->setSingleShot(true);
    FConnection = QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Fired(); });
}

TProfileAutoSave::~TProfileAutoSave()
{
    // The lambda is connected with the timer as its context, so the connection is dropped here;
    // otherwise a later timeout of the shared timer would call Fired on a destroyed object.
    QObject::disconnect(FConnection);
}

void TProfileAutoSave::Request()
{
    if (!FTimer->isActive())
        FTimer->start();
}

void TProfileAutoSave::Cancel()
{
    FTimer->stop();
}

void TProfileAutoSave::Fired()
{
    FTimer->stop();
    if (Profile && Profile->AutoSavePrf && FSave)
        FSave();
}
