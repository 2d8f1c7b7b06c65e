/*
 * Holds the one cart-wall page builder and the one hot-key dispatcher the program installs, in
 * file-local function objects; each call forwards to its function and does nothing while none is
 * installed.
 */
#include "frames/services/cart_wall_pages.h"

namespace orvanta {

namespace {
TCartWallPageBuilder builder;
TCartHotKeyDispatch dispatch;
} // namespace

void SetCartWallServices(TCartWallPageBuilder ABuilder, TCartHotKeyDispatch ADispatch)
{
    builder = std::move(ABuilder);
    dispatch = std::move(ADispatch);
}

void BuildCartWallPage(QWidget *APage, int AIndex)
{
    if (builder)
        builder(APage, AIndex);
}

void DispatchCartHotKey(int &AKey, Qt::KeyboardModifiers AShift)
{
    if (dispatch)
        dispatch(AKey, AShift);
}

} // namespace orvanta
