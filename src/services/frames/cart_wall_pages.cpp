/*
 * Forwards the main window's cart-wall requests to whichever callbacks SetCartWallServices last
 * installed. Each call checks its own callback first, so a record with only some members filled
 * makes the rest do nothing.
 */
#include "services/frames/cart_wall_pages.h"

namespace orvanta {

namespace {
// One record for the whole program, replaced as a whole by each install.
TCartWallServices services;
} // namespace

void SetCartWallServices(TCartWallServices AServices)
{
    services = std::move(AServices);
}

void BuildCartWallPage(QWidget *APage, int AIndex)
{
    if (services.BuildPage)
        services.BuildPage(APage, AIndex);
}

void DispatchCartHotKey(int &AKey, Qt::KeyboardModifiers AShift)
{
    if (services.DispatchHotKey)
        services.DispatchHotKey(AKey, AShift);
}

void ChangeCartWallGridSize(QWidget *APage)
{
    if (services.ChangeGridSize)
        services.ChangeGridSize(APage);
}

void UpdateCartWallFonts()
{
    if (services.UpdateFonts)
        services.UpdateFonts();
}

void LoadCartWallPage(QWidget *APage)
{
    if (services.LoadWall)
        services.LoadWall(APage);
}

void SaveCartWallPage(QWidget *APage)
{
    if (services.SaveWall)
        services.SaveWall(APage);
}

} // namespace orvanta
