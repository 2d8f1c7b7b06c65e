#pragma once

// The track library's answers to the command language (ILibraryCommands), installed at start-up.

namespace orvanta::library {

// Installs the library's commands for the command executor (main thread).
void InstallLibraryCommands();

} // namespace orvanta::library
