#pragma once

class QWidget;
class TForm1;

namespace orvanta {

// Puts the library's pages into the main window once (the track information strip under the left panel's
// tabs, the file explorer on its "Explorer" tab) and applies the profile to them on every profile load.
void InstallLibraryPages(TForm1 &AForm);

// A file-explorer frame on AParent, the tree or the list by the player setting UseExplorerTree, initialised,
// whose track-editing command goes to the main window.
QWidget *CreateExplorerFrame(QWidget *AParent, TForm1 &AForm);

} // namespace orvanta
