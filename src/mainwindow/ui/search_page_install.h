#pragma once

// The left panel's search page of the main window: created in its tab once the profile is loaded, with
// the column layout, field, sort direction, source and folder the profile last had; each search (and each
// change of the columns) stores them back in the profile. Main thread only.

class TForm1;
class TSearchFr;

// Creates the page in the window's Search tab on the first call; later calls re-apply the profile's search
// state and row height. The tool's completion message reaches the window as its own.
TSearchFr *InstallMainSearchPage(TForm1 &AForm);
