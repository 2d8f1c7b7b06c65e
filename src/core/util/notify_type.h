#pragma once

// What a notification to the station's staff is about; the event log raises them and the notifications
// send them, so both name the kinds from here.
enum TOVNotifyType { ntServer = 0, ntSilence = 1, ntError = 2 };
// The older name the player core uses.
using TNotificationType = TOVNotifyType;
