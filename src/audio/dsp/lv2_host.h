#pragma once

// The plug-in effect bridge: LV2 plug-ins (through lilv) run as DSP callbacks on a sound-library channel.
// A plug-in is addressed by its path "<bundle folder>|<plug-in URI>" (a URI never holds "|"). Bundles
// and their code load only from trusted folders (trusted_path.h). Parameters are the plug-in's control
// inputs, normalised to 0..1 over their ranges.
//
// Main thread only; the running plug-ins process in the channel's pull without locks or allocation.

#include <QList>
#include <QString>
#include <QStringList>

namespace lv2 {

struct PluginInfo {
    QString Path;   // "<bundle folder>|<uri>"
    QString Uri;
    QString Name;   // effect name
    QString Vendor; // author or project
};

struct ParamInfo {
    QString Name;    // control port's name
    QString Display; // its value as text, with the unit when the plug-in gives one
};

QString MakePluginPath(const QString &ABundle, const QString &AUri);
// False when APath is not of the form above.
bool SplitPluginPath(const QString &APath, QString *ABundle, QString *AUri);

// The plug-ins this host can run (audio and control ports only, no required host features) of every
// bundle directly inside AFolder, in bundle-name order. Plug-ins it cannot run are skipped; folders and
// code refused as untrusted are named with the reason in *ARefused.
QList<PluginInfo> ListPlugins(const QString &AFolder, QStringList *ARefused = nullptr);

// Starts the plug-in on AChannel at APriority; its DSP handle, or 0 with the reason in *AError.
quint32 ChannelSetDSP(quint32 AChannel, const QString &APath, int APriority, QString *AError);
bool ChannelRemoveDSP(quint32 AChannel, quint32 AHandle);

bool GetInfo(quint32 AHandle, PluginInfo &AInfo);
// -1 for an unknown handle.
int GetParamCount(quint32 AHandle);
// Normalised value 0..1; 0 for an unknown handle or index.
float GetParam(quint32 AHandle, int AIndex);
// Takes effect at the next processed block.
bool SetParam(quint32 AHandle, int AIndex, float AValue);
bool GetParamInfo(quint32 AHandle, int AIndex, ParamInfo &AInfo);

} // namespace lv2
