#include "core/settings/com_settingsglobals.h"

#include "core/settings/com_colors.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"

#include <QByteArray>

TPlayerIni *PlayerIni = nullptr;
TSystemIni *SystemIni = nullptr;
TProfileStd *Profile = nullptr;

namespace {
QByteArray g_streamUserAgent;
}

namespace orvanta {

void InitSettingsUnit(const QString &programFolder, TUserAgentSink userAgentSink)
{
    // Before any settings file is read: colour keys are stored by name.
    RegisterColorIdents();
    InitDataFolderUnit(programFolder);
    PlayerIni = new TPlayerIni;
    PlayerIni->Read();
    SetPlayerSettings(PlayerIni);
    // Assigned before Read, which looks at the global.
    SystemIni = new TSystemIni;
    SystemIni->Read();
    InitStationTimeUnit();
    // The language folder comes from the system settings just read.
    LoadLangStrings();
    WindowPosIniFileName = DataFolder + QStringLiteral("windowpos.ini");
    g_streamUserAgent = SystemIni->StreamUserAgent.toLocal8Bit();
    if (userAgentSink)
        userAgentSink(g_streamUserAgent.constData());
}

void FinalizeSettingsUnit()
{
    SetPlayerSettings(nullptr);
    delete PlayerIni;
    PlayerIni = nullptr;
    delete SystemIni;
    SystemIni = nullptr;
    resetLangStrings();
    WindowPosIniFileName.clear();
    g_streamUserAgent.clear();
}

const char *streamUserAgent() { return g_streamUserAgent.constData(); }

} // namespace orvanta
