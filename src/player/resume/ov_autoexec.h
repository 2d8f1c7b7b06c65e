#pragma once

// Start-up playback: "autoexec.ini" in the data folder either starts the playing playlist from the top
// ("startplaylist") or resumes from the resume point ("resumeplaylist"). Main thread only.

#include <functional>

// Acts on the first recognised line of "autoexec.ini"; AResumeProc is called for "resumeplaylist".
void RunAutoexec(const std::function<void()> &AResumeProc);
// Resumes the main player from the resume file. Runs once per program run: a second call (the guard's
// restart together with "resumeplaylist") does nothing.
void ResumeFromLastFile();
