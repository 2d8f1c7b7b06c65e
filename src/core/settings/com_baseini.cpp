/*
 * Loads and saves base.ini through TSettingsFile, using the kBaseIniFile description. The list
 * font's size is tied to SavedDPI: RescaleFont passes the font and the stored SavedDPI to
 * scaleFontsToDPI, then sets SavedDPI to the main form's current PPI. As a result, each read, save
 * or construction leaves the font and SavedDPI in step.
 */
#include "core/settings/com_baseini.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/settings_env.h"
#include "core/settings/settings_file.h"

namespace {
const orvanta::TSettingsFile::TKind kBaseIniFile{&TBaseIni::DefaultFileName, "Error saving file (base.ini): %1.", false};
} // namespace

TBaseIni::TBaseIni(QObject *parent) : TComponent(parent), TSettingsFile(*this, kBaseIniFile)
{
    ListViewFont->Name = QStringLiteral("Segoe UI");
    ListViewFont->Height = -12;
    RescaleFont();
}

QString TBaseIni::DefaultFileName() { return DataFolder + QStringLiteral("base.ini"); }

void TBaseIni::RescaleFont()
{
    orvanta::scaleFontsToDPI({ListViewFont}, SavedDPI);
    SavedDPI = orvanta::mainFormPPI();
}

bool TBaseIni::Read(bool Silent, const QString &fileName)
{
    // Silent only concerned the restore's message box; every outcome is returned instead.
    Q_UNUSED(Silent);
    // The font is rescaled after reading, whether or not the read succeeded, since SavedDPI may
    // have come from the file.
    const bool ok = ReadFile(fileName).ReadSuccessful;
    RescaleFont();
    return ok;
}

bool TBaseIni::Save(const QString &fileName)
{
    RescaleFont();
    SavedDPI = orvanta::mainFormPPI();
    // SaveFile writes the SavedDPI value that RescaleFont has just set to the current PPI.
    return SaveFile(fileName);
}
