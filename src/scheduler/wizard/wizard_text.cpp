/*
 * Turns the scheduler wizard's answers into command-language texts and gives the wizard its lists
 * of group and template names. ComposeWizardText picks a builder by page; the page-1 actions come
 * from pageAction, and GetfileCommand and GeneratorCommand wrap their values with quoted.
 */
#include "scheduler/wizard/wizard_text.h"

#include "core/items/ov_commands.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "scheduler/events/event_text.h"
#include "scheduler/events/schedule_list.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orvanta::scheduler {

namespace {

// Every double quote is removed before wrapping: My "Music" gives "My Music" in quotes.
QString quoted(QString S)
{
    S.remove(QLatin1Char('"'));
    return QLatin1Char('"') + S + QLatin1Char('"');
}

QString pageAction(const TWizardAnswers &A)
{
    switch (A.Action) {
    case waStop:
        return QStringLiteral("stop");
    case waNext:
        return QStringLiteral("next");
    case waSetVolume:
        // Both numbers are clamped: volume 150 with fade 40000 gives "setvol 100 30000".
        return QStringLiteral("setvol %1 %2").arg(qBound(0, A.Volume, 100)).arg(qBound(0, A.FadeMs, 30000));
    case waBackup:
        return QStringLiteral("createbackup ") + A.BackupFile;
    case waEncoderSource:
        return QStringLiteral("setencodersource %1").arg(A.EncoderSource);
    case waStopOverlays:
        return QStringLiteral("stopoverlays");
    case waEventGroup:
        return (A.GroupAction == 0 ? QStringLiteral("enablegroup ") : QStringLiteral("disablegroup ")) + A.Group;
    }
    return QString();
}

} // namespace

QString GetfileCommand(const QString &AFolder, int AMethod, bool ADelete)
{
    // The method is clamped into the table, so 5 gives "/oldest" and -1 gives "/random".
    static const char *const methods[] = {"/random", "/newest", "/oldest"};
    QString s = QStringLiteral("getfile %1 ").arg(quoted(AFolder));
    s += QLatin1String(methods[qBound(0, AMethod, 2)]);
    if (ADelete)
        s += QStringLiteral(" /delete");
    return s;
}

QString GeneratorCommand(const QString &ATemplate, const QString &AOutFile)
{
    QString preset = ATemplate;
    // Every "[pro] " is removed: template "[pro] Morning" with output C:\a.m3u gives run
    // ListWeaverPro "-preset=Morning" "-out=C:\a.m3u".
    preset.remove(QStringLiteral("[pro] "));
    return QStringLiteral("run ListWeaverPro %1 %2")
        .arg(quoted(QStringLiteral("-preset=") + preset.remove(QLatin1Char('"'))),
             quoted(QStringLiteral("-out=") + QString(AOutFile).remove(QLatin1Char('"'))));
}

QString RandomPlaylistCommand(const QString &AFolder)
{
    // The folder is appended as given, without quotes.
    return QStringLiteral("getrandomplaylist ") + AFolder;
}

QString RunProgramCommand(const QString &AProgram)
{
    return QStringLiteral("run ") + AProgram;
}

QString LineInputResult(const QString &AItemText)
{
    // lastIndexOf gives -1 when there is no separator, so the whole text is kept; "C:\x/y\z.mp3"
    // gives "z.mp3".
    const qsizetype at = std::max(AItemText.lastIndexOf(QLatin1Char('/')), AItemText.lastIndexOf(QLatin1Char('\\')));
    return AItemText.mid(at + 1);
}

QString ComposeWizardText(const TWizardAnswers &A)
{
    switch (A.Page) {
    case 1:
        return pageAction(A);
    case 3:
        return GetfileCommand(A.GetFileFolder, A.GetFileMethod, A.GetFileDelete);
    case 4:
        return A.GenOnly ? GeneratorCommand(A.Template, A.GenFileName) : QStringLiteral("generate ") + A.Template;
    case 5: {
        QString s = QStringLiteral("download ");
        if (A.Podcast)
            s += QStringLiteral("podcast ");
        s += A.Url;
        if (!A.SaveTo.isEmpty())
            s += QLatin1Char(' ') + A.SaveTo;
        return s;
    }
    case 6:
        return A.RelayStart ? QStringLiteral("relaystart ") + A.RelayUrl : QStringLiteral("relaystop");
    // Page 2 and any other number give an empty text.
    default:
        return QString();
    }
}

QString InsertCommandName(const QString &AText)
{
    if (!QFileInfo(AText).isDir() && ParseCommandKind(AText) != 0)
        return AText + QStringLiteral(".command");
    return AText;
}

QString ActionFromCommandName(const QString &AName)
{
    // 8 is the length of ".command".
    if (AName.endsWith(QStringLiteral(".command"), Qt::CaseInsensitive))
        return AName.left(AName.size() - 8);
    return AName;
}

QStringList WizardGroupNames(const TScheduleList &AList)
{
    QStringList names;
    for (int i = 0; i < AList.Count(); ++i) {
        QString g = AList.At(i).GroupName;
        ExtractGroupColor(g);
        // The case-insensitive check keeps the first spelling met of each name.
        if (!g.isEmpty() && !names.contains(g, Qt::CaseInsensitive))
            names << g;
    }
    std::sort(names.begin(), names.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList WizardTemplateNames()
{
    const QDir dir(DataFolder + QStringLiteral("Presets/LWeavePro/"));
    QStringList names;
    const QStringList files = dir.entryList({QStringLiteral("*.genprs")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        names << f.left(f.size() - 7);
    names.sort();
    return names;
}

} // namespace orvanta::scheduler
