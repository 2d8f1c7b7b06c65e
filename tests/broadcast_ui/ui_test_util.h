#pragma once

// Message boxes answered by the test, and a count of what they said.

#include "core/util/mz_utils_msgbox.h"
#include "recording_boxes.h"

#include <QStringList>

namespace butest {

// Boxes answered "No" unless a test says otherwise.
struct TBoxes : orvanta::test::RecordingBoxes
{
    TBoxes() : RecordingBoxes(orvanta::IDNO) {}
};

} // namespace butest
