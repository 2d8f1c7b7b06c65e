/*
 * Builds the system settings with default output slots and inputs, reads and saves them through
 * TSettingsFile, settles the language folder on first use, and passes the database fields to
 * InitTrackDatabase. The constructor creates slots 0 to 4. Read then calls PadDeviceLists, which
 * adds any slots up to 6 and any inputs up to kMinInputs.
 */
#include "core/settings/com_systemini.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_trackdb.h"
#include "core/util/ini_file.h"

#include <QCoreApplication>
#include <QDir>

namespace {

struct OutputSlotDefault
{
    int method;
    const char *deviceId;
    TOutputDevType devType;
    int bufSize;
};

// Slot 1 (Monitor) is not configured; the Aux slots 5 and 6 are added by Read, also to older files.
const OutputSlotDefault kOutputSlots[TSystemIni::kOutputSlots] = {
    {1, kDeviceAuto, TSoundDevice::odMixer, 75},
    {-1, "", TSoundDevice::odMixer, 500},
    {1, kDeviceDefault, TSoundDevice::odRegular, 75},
    {1, kDeviceDecode, TSoundDevice::odNotUsed, 75},
    {1, kDeviceDecode, TSoundDevice::odNotUsed, 75},
    {1, kDeviceDecode, TSoundDevice::odRegular, 75},
    {1, kDeviceDecode, TSoundDevice::odRegular, 75},
};

void addOutputSlot(TOutputDevicesList &list, int slot)
{
    // slot must be below kOutputSlots; every caller here stays within 0 to 6.
    const OutputSlotDefault &d = kOutputSlots[slot];
    TOutputDevice *o = list.Add();
    o->Method = d.method;
    o->DeviceID = QString::fromLatin1(d.deviceId);
    o->DevType = d.devType;
    o->BufSize = d.bufSize;
}

const orvanta::TSettingsFile::TKind kSystemIniFile{&TSystemIni::DefaultFileName, "Error saving file (system.ini): %1.",
                                                  true};

} // namespace

TSystemIni::TSystemIni(QObject *parent) : TSystemIniBase(parent), TSettingsFile(*this, kSystemIniFile)
{
    // Only slots 0 to 4 are created here; the Aux slots appear only after Read pads the lists.
    for (int slot = 0; slot < 5; ++slot)
        addOutputSlot(*OutputDevice, slot);
    // This copies MixerFreq as it is at construction; a MixerFreq read later from the file does
    // not change it here.
    OutputDevice->Items(0)->SampleFreq = MixerFreq;
    for (int i = 0; i < kMinInputs; ++i)
        Inputs->Add();
    // The first input gets Method -2 and KeepAlive. ResolveDeviceIdx treats -2 as out of range and
    // returns -1.
    Inputs->Items(0)->Method = -2;
    Inputs->Items(0)->KeepAlive = true;
}

QString TSystemIni::DefaultFileName() { return DataFolder + QStringLiteral("system.ini"); }

void TSystemIni::PadDeviceLists()
{
    // Padding starts at the current count, so slots read from the file stay untouched; for
    // example, a file with 5 outputs gains rows 5 and 6.
    for (int slot = OutputDevice->Count(); slot < kOutputSlots; ++slot)
        addOutputSlot(*OutputDevice, slot);
    while (Inputs->Count() < kMinInputs)
        Inputs->Add();
}

void TSystemIni::Read(const QString &fileName)
{
    ReadFile(fileName);
    PadDeviceLists();
    // The instance check skips this when no application object exists yet.
    if (ScreenReaderMode && QCoreApplication::instance())
        QCoreApplication::instance()->setProperty("Tag", 1);
}

bool TSystemIni::Save(const QString &fileName) const { return SaveFile(fileName); }

QString TSystemIni::GetLangDir() const
{
    if (FLangDir != QLatin1String("/"))
        return FLangDir;
    QString lang = QStringLiteral("En");
    orvanta::IniFile setup;
    if (setup.load(ProgramFolder + QStringLiteral("setup.ini"))) {
        const QString chosen = setup.readString(QStringLiteral("Setup"), QStringLiteral("Language"), lang);
        // The chosen language counts only if its folder exists under Lang; otherwise the result
        // stays "En". FLangDir is mutable, so this const getter caches the decision.
        if (!chosen.isEmpty() && QDir(ProgramFolder + QStringLiteral("Lang/") + chosen).exists())
            lang = chosen;
    }
    FLangDir = lang;
    return FLangDir;
}

void ConfigureTrackDatabase(const TSystemIni &ini)
{
    TDatabaseParams p;
    p.Host = ini.MySqlHost;
    p.User = ini.MySqlUser;
    p.Pass = ini.MySqlPass;
    p.Database = ini.MySqlDatabase;
    p.DBPath = GetTrackDatabaseFileName(!ini.SQLitePathDedicated);
    p.UsrDir = DataFolder;
    p.SkipCacheValidation = ini.SkipCacheValidation;
    InitTrackDatabase(ini.AdditionalInfoStorage, p);
}
