#pragma once

// The widget side of MyMessageBox: the application installs one at start-up with SetMessageBoxUi.

#include "core/util/mz_utils_msgbox.h"

namespace orvanta {

class TWidgetMessageBoxUi : public IMessageBoxUi
{
public:
    int ShowMessageBox(const QString &AText, const QString &ACaption, int AFlags) override;
    // The program is asked to end: every modal window closes as if its Escape key was pressed, and any
    // box asked for afterwards gives that answer at once, so that nothing holds the shutdown.
    void CloseModalWindows();

private:
    bool FEnding = false;
};

} // namespace orvanta
