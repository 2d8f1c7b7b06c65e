#include "controls/taskbar_buttons.h"

void AddTaskbarTab(QWidget *)
{
}

void DeleteTaskbarTab(QWidget *)
{
}
