// SHOUTcast v2 source client.

#include "platform/soundlib/sl_cast.h"

#include "platform/soundlib/sl_core.h"

namespace sl::detail {

std::unique_ptr<EncodeSink> openShoutcast2(const CastInfo &, const CastAddress &, const std::string &,
                                           const std::string &)
{
    return fail(Error::NotAvail, nullptr);
}

} // namespace sl::detail
