#pragma once

// A work-zone page holds one frame that fills it.

class QWidget;

void FillPage(QWidget *APage, QWidget *AFrame);
