/*
 * Lets the user pick a ".cart" file in a Qt file dialog that opens in the profile's cart-wall
 * folder, then loads or saves the panel through LoadCartWall or SaveCartWall. Without a profile
 * neither function asks anything. The chosen file's folder is remembered for the next dialog only
 * after the load or save succeeds.
 */
#include "frames/ui/cart_wall_files.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/cart/cart_panel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kCartFilter = QStringLiteral("Cart wall (*.cart)");

QString withCartExtension(const QString &AName)
{
    const QFileInfo fi(AName);
    // completeBaseName drops only the last suffix and the folder part is kept, so "wall" and
    // "wall.cart" both give "wall.cart" and "a.b.txt" gives "a.b.cart".
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".cart"));
}

} // namespace

namespace orvanta {

void AskLoadCartWall(QWidget *AParent, TCartPanel &APanel)
{
    if (!Profile)
        return;
    const QString name = QFileDialog::getOpenFileName(AParent, QString(), Profile->GetCartWallSaveDir(), kCartFilter);
    if (name.isEmpty())
        return;
    const QString fn = withCartExtension(name);
    try {
        LoadCartWall(fn, APanel);
    } catch (const ECartWallError &e) {
        MyMessageBox(QString::fromStdString(e.what()), QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    Profile->CartWallSaveDir = QFileInfo(fn).absolutePath();
}

void AskSaveCartWall(QWidget *AParent, TCartPanel &APanel)
{
    if (!Profile)
        return;
    const QString name = QFileDialog::getSaveFileName(AParent, QString(), Profile->GetCartWallSaveDir(), kCartFilter);
    if (name.isEmpty())
        return;
    const QString fn = withCartExtension(name);
    if (SaveCartWall(fn, APanel))
        Profile->CartWallSaveDir = QFileInfo(fn).absolutePath();
}

} // namespace orvanta
