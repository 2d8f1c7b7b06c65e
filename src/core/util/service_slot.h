#pragma once

// The one installed implementation of a service interface that a higher subsystem provides to lower ones.
// Not owned; nullptr while none is installed. Set and read on the main thread.

namespace orvanta {

template <class T>
T *&ServiceSlot()
{
    static T *slot = nullptr;
    return slot;
}

} // namespace orvanta
