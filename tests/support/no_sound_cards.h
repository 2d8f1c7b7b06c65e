#pragma once

// Settings for a program test: every output renders without a sound card and no input opens.

#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"

inline void useNoSoundCards(TSystemIni &AIni)
{
    AIni.PadDeviceLists();
    for (int i = 0; i < AIni.OutputDevice->Count(); ++i) {
        AIni.OutputDevice->Items(i)->Method = 0;
        AIni.OutputDevice->Items(i)->DeviceID = QString::fromLatin1(kDeviceDecode);
    }
    for (int i = 0; i < AIni.Inputs->Count(); ++i)
        AIni.Inputs->Items(i)->Method = -1;
}
