#pragma once

// The widget side of MyMessageBox: the application installs one at start-up with SetMessageBoxUi.

#include "core/util/mz_utils_msgbox.h"

namespace orvanta {

class TWidgetMessageBoxUi : public IMessageBoxUi
{
public:
    int ShowMessageBox(const QString &AText, const QString &ACaption, int AFlags) override;
};

} // namespace orvanta
