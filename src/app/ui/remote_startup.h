#pragma once

// The remote-control server in the program: started with the window when the settings enable it, its
// replies' TRACK element and the statistics clean-up of a removed output taken from broadcasting.

void StartRemoteControl();
// Idempotent: the close stage and the window's destruction both call it.
void StopRemoteControl();
