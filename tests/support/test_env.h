#pragma once

#include <QString>

namespace orvanta::test {

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at folders of one temporary root,
// so no test reads or writes the user's own files. Called by the test mains before the application object.
void isolateEnvironment();

// The temporary root created by isolateEnvironment(); removed when the process exits normally.
QString scratchRoot();

// A fresh, empty folder under the scratch root, for one test.
QString makeScratchDir(const QString &name);

// RUN_ALL_TESTS, failing a run that selects no test (a filter that matches nothing must not pass).
int runAllTests();

// Runs the event loop until the child process APid ends, killing it after ATimeoutMs. Its exit code; -1 when
// it had to be killed, -100 - the signal when a signal ended it.
int waitChildWithEvents(qint64 APid, int ATimeoutMs);

// An AVI video of ASeconds made by ffmpeg in a scratch folder: a test pattern (160x120) with a 1 kHz sine at
// half scale as 16-bit PCM (so its level is exact). Empty when ffmpeg failed.
QString makeTestVideo(const QString &AName, int ASeconds);
// The system's libVLC opens (a test without it: ORVANTA_REQUIRE_SERVICE(haveLibVlc(), ...)).
bool haveLibVlc();
// The shipped language folders (Lang/, English among them) copied into AProgramFolder, as an installation has
// them beside the program; false when one could not be copied.
bool copyShippedLanguages(const QString &AProgramFolder);
// Makes AProgramFolder's video plug-in folder with libraries that are no libraries; false when it cannot.
bool writeBrokenLibVlc(const QString &AProgramFolder);

} // namespace orvanta::test
