/*
 * Checks calls against the library-wide "No sound" device only: any other device number fails with
 * Error::Device, and each success resets the error to Ok.
 */
#include "platform/soundlib/sl_device.h"

#include "platform/soundlib/sl_core.h"

namespace sl {

using detail::fail;
using detail::setError;

bool deviceInfo(int device, DeviceInfo &info)
{
    if (device != kNoSoundDevice)
        return fail(Error::Device, false);
    info = DeviceInfo{"No sound", "", true, false};
    setError(Error::Ok);
    return true;
}

bool deviceInit(int device, std::uint32_t rate)
{
    if (device != kNoSoundDevice)
        return fail(Error::Device, false);
    // A rate of 0 passes; any other rate outside 1000 to 384000 fails with Error::Freq.
    if (rate != 0 && (rate < 1000 || rate > 384000))
        return fail(Error::Freq, false);
    setError(Error::Ok);
    return true;
}

bool deviceFree(int device)
{
    if (device != kNoSoundDevice)
        return fail(Error::Device, false);
    setError(Error::Ok);
    return true;
}

} // namespace sl
