/*
 * Ties UAC's user list to the main window's creation, profile loads, close and exit, each function
 * a thin call into UAC.
 */
#include "remote/users/uac_session.h"

#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "services/remote/uac.h"

namespace orvanta {

QString UsersAtCreate(QObject *AMainWindow)
{
    UAC::SetMainWindow(AMainWindow);
    UAC::ReadUsers();
    return UAC::ReadError();
}

void UsersAfterProfileLoad()
{
    // With no SystemIni loaded, no default user is logged in.
    if (SystemIni && !SystemIni->RequireLogin)
        UAC::LoginDefaultUser();
}

void UsersAtClose()
{
    UAC::WriteUsers();
}

void UsersAtExit()
{
    UAC::Finalize();
    UAC::SetMainWindow(nullptr);
}

} // namespace orvanta
