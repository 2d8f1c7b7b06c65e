/*
 * Desktop helpers for dialogs: a folder picker, file-dialog set-up, and opening help pages or
 * other addresses with the desktop. Each opening failure is shown to the operator in a warning
 * box, and false is returned.
 */
#include "core/ui/mz_dialogs.h"

#include "core/settings/help_pages.h"
#include "core/util/mz_utils_msgbox.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool SelectFolder(QWidget *Parent, QString &Folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(Parent, QString(), Folder);
    // An empty result means the dialog was cancelled, and Folder is left unchanged.
    if (chosen.isEmpty())
        return false;
    Folder = chosen;
    return true;
}

void PrepareFileDialog(QFileDialog *Dialog, const QString &FileName, bool KeepExtension)
{
    const QFileInfo fi(FileName);
    // An empty FileName leaves the dialog's directory as it was.
    if (!FileName.isEmpty())
        Dialog->setDirectory(fi.absolutePath());
    // completeBaseName drops only the last extension: "show.a.ini" becomes "show.a".
    Dialog->selectFile(KeepExtension ? fi.fileName() : fi.completeBaseName());
}

bool ShowHtmlHelp(const QString &HelpFile)
{
    QString error;
    const QUrl url = orvanta::HelpPageUrl(HelpFile, &error);
    // An empty URL means no page was found, and the reason from HelpPageUrl becomes the message.
    if (url.isEmpty()) {
        MyMessageBox(error, QStringLiteral("Help"), orvanta::MB_ICONWARNING);
        return false;
    }
    return OpenWithDesktop(url);
}

bool OpenWithDesktop(const QUrl &AUrl)
{
    if (AUrl.isValid() && QDesktopServices::openUrl(AUrl))
        return true;
    const QString what = AUrl.isLocalFile() ? QDir::toNativeSeparators(AUrl.toLocalFile()) : AUrl.toDisplayString();
    // Chooses the advice: a remote address, or a local file whose extension starts with "htm",
    // gets the browser hint. For example, "help.html" counts as web and "notes.txt" does not.
    const bool web = !AUrl.isLocalFile() || QFileInfo(AUrl.toLocalFile()).suffix().startsWith(QLatin1String("htm"), Qt::CaseInsensitive);
    MyMessageBox(QStringLiteral("The desktop could not open \"%1\".\r\n%2")
                     .arg(what, web ? QStringLiteral("Install a web browser, or open the address in one yourself.")
                                    : QStringLiteral("Check that it exists and that a program to open it is installed.")),
                 QStringLiteral("Open"), orvanta::MB_ICONWARNING);
    return false;
}
