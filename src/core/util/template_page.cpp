/*
 * Reads the template, lets the caller's builder turn it into the page, and writes the page. After
 * the existence check, every failure ends as AFailPrefix plus a reason taken from the file error,
 * the builder, the folder creation or the save.
 */
#include "core/util/template_page.h"

#include "core/util/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvanta {

bool WriteTemplatePage(const QString &ATemplateFile, const QString &AOutputFile,
                       const std::function<bool(const QString &ATemplate, QString &APage, QString &AWhy)> &ABuild,
                       const QString &AFailPrefix, QString &AError)
{
    if (!QFileInfo::exists(ATemplateFile)) {
        AError = QStringLiteral("Template file not found!");
        return false;
    }
    QString why;
    QFile f(ATemplateFile);
    QString page;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
    } else if (ABuild(decodeTextFile(f.readAll()), page, why)) {
        // The UTF-8 byte-order mark goes before the page's bytes.
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + page.toUtf8();
        if (!QDir().mkpath(QFileInfo(AOutputFile).absolutePath()))
            why = QStringLiteral("cannot create the folder of %1").arg(AOutputFile);
        else if (saveFileAtomically(AOutputFile, bytes, &why))
            return true;
    }
    AError = AFailPrefix + why;
    return false;
}

} // namespace orvanta
