/*
 * Asks OnBeforeChange before a user's toggle; if it refuses, the state stays as it was.
 */
#include "frames/ui/mz_confirm_checkbox.h"

void TMzConfirmCheckBox::nextCheckState()
{
    bool allow = true;
    if (OnBeforeChange)
        OnBeforeChange(this, allow);
    if (allow)
        QCheckBox::nextCheckState();
}
