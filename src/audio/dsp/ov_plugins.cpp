/*
 * Keeps the process-wide plug-in support values in one function-local static. InitPluginSupport
 * stores what the main window hands over and the getters read it; before that, the system settings
 * and data folder globals are used instead. RefreshPluginList builds the cached LV2 plug-in list
 * from the configured folder through lv2::ListPlugins. When plug-ins are not allowed, it instead
 * stops the plug-ins of every chain and drops the list. DonePluginSupport resets everything to the
 * defaults.
 */
#include "audio/dsp/ov_plugins.h"

#include "audio/dsp/lv2_host.h"
#include "audio/dsp/ov_dspmanager.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {

struct PluginSupport {
    TSystemIniBase *SystemIni = nullptr;
    // Tells an empty data folder passed to InitPluginSupport apart from one never passed.
    bool HaveDataFolder = false;
    QString DataFolder;
    QString PluginsFolder;
    TPluginFrameProc Translate;
    TPluginFrameProc Font;
    QString ConfirmText = QStringLiteral("Are you sure?");
    QPointer<QObject> Wnd;
    std::unique_ptr<TPluginList> List;
};

PluginSupport &support()
{
    static PluginSupport s;
    return s;
}

// Adds a trailing slash so that folder and file name join directly: "data" becomes "data/", and an
// empty string stays empty.
QString withSlash(QString S)
{
    if (!S.isEmpty() && !S.endsWith(QLatin1Char('/')))
        S += QLatin1Char('/');
    return S;
}

} // namespace

void InitPluginSupport(TSystemIniBase *ASystemIni, const QString &ADataFolder, const QString &APluginsFolder,
                       TPluginFrameProc ATranslateProc, TPluginFrameProc AFontProc, const QString &AConfirmText,
                       QObject *AWnd)
{
    PluginSupport &s = support();
    s.SystemIni = ASystemIni;
    s.HaveDataFolder = true;
    s.DataFolder = withSlash(ADataFolder);
    s.PluginsFolder = withSlash(APluginsFolder);
    s.Translate = std::move(ATranslateProc);
    s.Font = std::move(AFontProc);
    // An empty confirmation text keeps the current one.
    if (!AConfirmText.isEmpty())
        s.ConfirmText = AConfirmText;
    s.Wnd = AWnd;
}

TSystemIniBase *GetPluginsSystemIni() { return support().SystemIni ? support().SystemIni : SystemIni; }
QString GetPluginsFolder() { return support().PluginsFolder; }
QString GetPluginsDataFolder() { return support().HaveDataFolder ? support().DataFolder : withSlash(DataFolder); }
QString PluginConfirmText() { return support().ConfirmText; }
const TPluginFrameProc &PluginTranslateProc() { return support().Translate; }
const TPluginFrameProc &PluginFontProc() { return support().Font; }
QObject *PluginMainWindow() { return support().Wnd; }
QString GetEqPresetsFolder() { return GetPluginsDataFolder() + QStringLiteral("Presets/Equalizer/"); }

void FindFilesInFolder(const QString &AFolder, const QString &AMask, QStringList &AList)
{
    // Hidden files match too, and the names are sorted and appended after whatever AList already
    // holds.
    AList << QDir(AFolder).entryList({AMask}, QDir::Files | QDir::Hidden, QDir::Name);
}

void RefreshPluginList()
{
    PluginSupport &s = support();
    const TSystemIniBase *ini = GetPluginsSystemIni();
    // With plug-ins switched off, every chain stops its plug-in items, which saves their
    // parameters, and the list is dropped so the next allowed refresh rebuilds it.
    if (!ini || !ini->AllowVstPlugins) {
        for (TDSPManager *m : DSPManagers())
            m->StopVST();
        s.List.reset();
        return;
    }
    // A built list is kept as it is until dropped, so plug-ins added to the folder later appear
    // only after that.
    if (s.List)
        return;
    s.List = std::make_unique<TPluginList>();
    // The configured folder entries are joined into one string; an empty result leaves an empty
    // list, which still counts as built.
    const QString folder = ini->VSTFolder.join(QLatin1Char('\n')).trimmed();
    if (folder.isEmpty())
        return;
    QStringList refused;
    for (const lv2::PluginInfo &p : lv2::ListPlugins(folder, &refused)) {
        TPluginItem item;
        QString bundle, uri;
        // The last name of the bundle folder goes into the display name.
        lv2::SplitPluginPath(p.Path, &bundle, &uri);
        item.DisplayName = QStringLiteral("(LV2) %1 %2 [%3]").arg(p.Vendor, p.Name, QFileInfo(bundle).fileName());
        item.Path = p.Path;
        item.T = TDSPItemC::ptVST;
        s.List->append(item);
    }
    // Plug-ins that are no effects are skipped quietly; code refused for safety is reported.
    for (const QString &r : refused)
        MyMessageBox(QStringLiteral("Error loading VST plugin (%1): %2 h=%3").arg(folder, r).arg(0),
                     QStringLiteral("Error"), orvanta::MB_ICONERROR);
}

const TPluginList *VSTPluginList() { return support().List.get(); }

void DonePluginSupport()
{
    // The list is released first, then every stored value returns to its default, so the getters
    // fall back to the globals again.
    support().List.reset();
    support() = PluginSupport();
}
