/*
 * Defines the library command interface's virtual destructor out of line.
 */
#include "library/services/library_commands.h"

ILibraryCommands::~ILibraryCommands() = default;
