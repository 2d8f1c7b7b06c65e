#pragma once

// What the main window reaches of the cart walls, declared below it and installed by the program: the
// builder of a cart-wall page, the walls' hot keys and the grid-size question. Main thread only.

#include <QtCore/qnamespace.h>

#include <functional>

class QWidget;

namespace orvanta {

struct TCartWallServices
{
    // Builds the cart wall of page AIndex filling APage.
    std::function<void(QWidget *APage, int AIndex)> BuildPage;
    // Offers a pressed key (a stored virtual-key code) with the modifiers held; AKey becomes 0 when a wall
    // took it.
    std::function<void(int &AKey, Qt::KeyboardModifiers AShift)> DispatchHotKey;
    // Asks for a new grid size of the wall on APage and resizes it.
    std::function<void(QWidget *APage)> ChangeGridSize;
    // Every wall takes the profile's cart-wall font and lays its cells out again.
    std::function<void()> UpdateFonts;
    // Ask for a cart-wall file and load the wall on APage from it, or save the wall into it.
    std::function<void(QWidget *APage)> LoadWall;
    std::function<void(QWidget *APage)> SaveWall;
};

// An empty record removes them.
void SetCartWallServices(TCartWallServices AServices);
// Each does nothing while none are installed (a page then stays empty).
void BuildCartWallPage(QWidget *APage, int AIndex);
void DispatchCartHotKey(int &AKey, Qt::KeyboardModifiers AShift);
void ChangeCartWallGridSize(QWidget *APage);
void UpdateCartWallFonts();
void LoadCartWallPage(QWidget *APage);
void SaveCartWallPage(QWidget *APage);

} // namespace orvanta
