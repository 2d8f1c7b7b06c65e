#pragma once

// What happens to an exception that reaches the main loop: the fatal kinds (out of memory) are reported to
// the event log and, with the guard on, mark the program for a restart by it; the program runs on and no
// box is shown. Every other exception is shown in the standard error box. Faults of memory access never
// get here: they end the process through the crash report (bugreport_file.h).

#include <QString>

#include <exception>
#include <functional>

namespace orvanta {

// The restart notice, as the operator sees it.
inline constexpr char FatalRestartNotice[] = "Program will be restarted bacause of fatal error.";

bool IsFatalException(const std::exception &AError);
// Handles the exception AError of the main loop; ABox shows the standard error box.
void HandleApplicationException(std::exception_ptr AError, const std::function<void(const QString &)> &ABox);

} // namespace orvanta
