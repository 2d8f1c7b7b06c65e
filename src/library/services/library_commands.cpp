#include "library/services/library_commands.h"

ILibraryCommands::~ILibraryCommands() = default;

namespace orvanta {

namespace {
ILibraryCommands *gCommands = nullptr;
} // namespace

void SetLibraryCommands(ILibraryCommands *ACommands)
{
    gCommands = ACommands;
}

ILibraryCommands *LibraryCommands()
{
    return gCommands;
}

} // namespace orvanta
