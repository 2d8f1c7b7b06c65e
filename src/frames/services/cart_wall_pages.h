#pragma once

// What the main window reaches of the cart walls, declared below it and installed by the program: the
// builder of a cart-wall page and the walls' hot keys. Main thread only.

#include <QtCore/qnamespace.h>

#include <functional>

class QWidget;

namespace orvanta {

// Builds the cart wall of page AIndex filling APage.
using TCartWallPageBuilder = std::function<void(QWidget *APage, int AIndex)>;
// Offers a pressed key (a stored virtual-key code) with the modifiers held; AKey becomes 0 when a wall took it.
using TCartHotKeyDispatch = std::function<void(int &AKey, Qt::KeyboardModifiers AShift)>;

// Empty functions remove them.
void SetCartWallServices(TCartWallPageBuilder ABuilder, TCartHotKeyDispatch ADispatch);
// Nothing without an installed builder (the page stays empty).
void BuildCartWallPage(QWidget *APage, int AIndex);
void DispatchCartHotKey(int &AKey, Qt::KeyboardModifiers AShift);

} // namespace orvanta
