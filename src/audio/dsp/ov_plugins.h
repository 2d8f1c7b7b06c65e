#pragma once

// What the DSP screens need about plug-ins: the list of effect plug-ins found in the configured plug-in
// folder (LV2 bundles), the shared values the main window hands over at start-up and the folder of
// equaliser presets. Main thread only.

#include "core/settings/com_dspitems.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;
class TSystemIniBase;

struct TPluginItem {
    QString DisplayName;
    QString Path;
    TPluginType T = TDSPItemC::ptDSP;
    quint32 H = 0;

    void AssignTo(TPluginItem &Dest) const { Dest = *this; }
};
using TPluginList = QList<TPluginItem>;

// Translates a plug-in frame's captions, or sets its font.
using TPluginFrameProc = std::function<void(QObject *)>;

void InitPluginSupport(TSystemIniBase *ASystemIni, const QString &ADataFolder, const QString &APluginsFolder,
                       TPluginFrameProc ATranslateProc, TPluginFrameProc AFontProc, const QString &AConfirmText,
                       QObject *AWnd);
// The stored values; the settings globals until InitPluginSupport ran.
TSystemIniBase *GetPluginsSystemIni();
QString GetPluginsFolder();
QString GetPluginsDataFolder();
QString PluginConfirmText();
const TPluginFrameProc &PluginTranslateProc();
const TPluginFrameProc &PluginFontProc();
QObject *PluginMainWindow();
// Data folder + "Presets/Equalizer/".
QString GetEqPresetsFolder();

// Appends the name of every file (not folder) of AFolder matching AMask.
void FindFilesInFolder(const QString &AFolder, const QString &AMask, QStringList &AList);

// Builds the plug-in list once while plug-ins are allowed; switching them off stops the plug-ins of
// every chain and drops the list.
void RefreshPluginList();
// nullptr until built and after plug-ins were switched off.
const TPluginList *VSTPluginList();
// Releases the list and the stored values (program end).
void DonePluginSupport();
