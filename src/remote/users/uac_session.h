#pragma once

// The users' part in the main window's life: read at creation, the default user after each profile load
// when logins are not required, written back before the system settings are saved at close. Main thread.

#include <QString>

class QObject;

namespace orvanta {

// UAC::ReadUsers; AMainWindow is sent orvanta::TUserChanged after every login. Returns the event-log error line
// when the stored list cannot be read, else an empty string.
QString UsersAtCreate(QObject *AMainWindow);
// Logs the default user in unless logins are required or a user logged in by hand.
void UsersAfterProfileLoad();
// UAC::WriteUsers; the caller saves the system settings next.
void UsersAtClose();
// Program end: the restriction file for the sibling tools.
void UsersAtExit();

} // namespace orvanta
