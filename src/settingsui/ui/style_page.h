#pragma once

class QWidget;

// The Style page's named styles: the list of style files with "Save" and "Delete", acting at once.
QWidget *StyleFilesRow(QWidget *ADialog);
