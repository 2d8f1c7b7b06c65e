#include "core/ui/mz_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

bool SelectFolder(QWidget *Parent, QString &Folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(Parent, QString(), Folder);
    if (chosen.isEmpty())
        return false;
    Folder = chosen;
    return true;
}

void PrepareFileDialog(QFileDialog *Dialog, const QString &FileName, bool KeepExtension)
{
    const QFileInfo fi(FileName);
    if (!FileName.isEmpty())
        Dialog->setDirectory(fi.absolutePath());
    Dialog->selectFile(KeepExtension ? fi.fileName() : fi.completeBaseName());
}

bool ShowHtmlHelp(const QString &HelpFile)
{
    const QUrl url = QUrl::fromUserInput(HelpFile, QString(), QUrl::AssumeLocalFile);
    return url.isValid() && QDesktopServices::openUrl(url);
}
