#pragma once

// The left panel's search page of the main window: created in its tab once the profile is loaded, with
// the column layout, field, sort direction, source and folder the profile last had; each search (and each
// change of the columns) stores them back in the profile. Main thread only.

class QWidget;
class TSearchFr;

// Creates the page in ATab on the first call; later calls re-apply the profile's search state. The tool's
// completion message reaches AMainWindow as the main window's own.
TSearchFr *InstallMainSearchPage(QWidget *ATab, QWidget *AMainWindow);
