#pragma once

// Loading and saving a cart wall through the file dialogs, shared by the work zones and the main window's
// cart pages. Main thread only.

class QWidget;
class TCartPanel;

namespace orvanta {

// Asks for a ".cart" file and loads it into APanel; a file that cannot be read is reported and leaves the
// panel as it was. The chosen folder becomes the profile's cart-wall folder.
void AskLoadCartWall(QWidget *AParent, TCartPanel &APanel);
// Asks for a ".cart" file name and saves APanel into it.
void AskSaveCartWall(QWidget *AParent, TCartPanel &APanel);

} // namespace orvanta
