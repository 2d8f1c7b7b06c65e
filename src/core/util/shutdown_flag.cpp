/*
 * Defines the shared shutdown flag, which starts cleared.
 */
#include "core/util/shutdown_flag.h"

std::atomic<bool> MainWindowDeinitialised{false};
