/*
 * Holds the installed IWindowProgram in a function-local static pointer, which is not owned.
 * SetWindowProgram swaps it and returns the previous one, and WindowProgram throws while none is
 * installed.
 */
#include "services/mainwindow/window_program.h"

#include <stdexcept>

namespace orvanta {

namespace {

IWindowProgram *&installed()
{
    static IWindowProgram *p = nullptr;
    return p;
}

} // namespace

IWindowProgram::~IWindowProgram() = default;

IWindowProgram &WindowProgram()
{
    if (!installed())
        throw std::logic_error("The main window was built without its program.");
    return *installed();
}

IWindowProgram *SetWindowProgram(IWindowProgram *AProgram)
{
    IWindowProgram *old = installed();
    installed() = AProgram;
    return old;
}

} // namespace orvanta
