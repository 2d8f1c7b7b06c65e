#pragma once

// A value the operator is not editing never moves under the mouse wheel: spin boxes, combo boxes and
// sliders of a form take wheel events only while they have the focus; otherwise the wheel scrolls the
// page that holds them. One filter per form, installed over its controls.

class QWidget;

// Installs the filter (owned by AForm) on every spin box, combo box and slider inside AForm.
void InstallWheelGuard(QWidget *AForm);
