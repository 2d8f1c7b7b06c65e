#pragma once

// Message boxes and event-log reports from any thread. Core does not link QtWidgets: the window side is
// behind IMessageBoxUi, installed by the application (core/ui/mz_msgbox_ui.h).

#include <QString>

class QObject;

namespace orvanta {

// Style flags: one button set, optionally one icon and one default button.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_TYPEMASK = 0xF;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_DEFMASK = 0xF00;

// Button results. 0 means no box could be shown.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A line for the event log, handed to the report window.
struct TReportNotice
{
    QString Text;
    int Kind = 0; // 0 error, 1 playback, 2 system, 3 no type
};

class IMessageBoxUi
{
public:
    virtual ~IMessageBoxUi() = default;
    // Main thread only: shows an application-modal box and returns the pressed button's id.
    virtual int ShowMessageBox(const QString &AText, const QString &ACaption, int AFlags) = 0;
};

// Installed once at start-up, before any worker may show a box; nullptr removes it. Not owned.
void SetMessageBoxUi(IMessageBoxUi *AUi);

} // namespace orvanta

// On the main thread: shows the box and returns the button id (0 and a logged text without a window
// side). Elsewhere: queues the box for the main thread and returns -1 at once.
int MyMessageBox(const QString &Text, const QString &Caption, int Flags);
int ShowErrorBox(const QString &Text);

// AWnd receives TReportNotice notices on the main thread; nullptr clears it (its destructor must).
void SetReportWindow(QObject *AWnd);
// Line breaks are removed, not replaced. On the main thread the report window handles it before this
// returns; elsewhere it is queued. Raises when no report window is set.
void ReportPlayback(const QString &Text, int Kind);
void ReportPlaybackText(const QString &Text);
