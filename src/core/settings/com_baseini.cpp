#include "core/settings/com_baseini.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/settings_env.h"
#include "core/settings/settings_file.h"

TBaseIni::TBaseIni(QObject *parent) : TComponent(parent)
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
    const orvanta::SettingsReadState s =
        orvanta::readSettingsObject(*this, fileName.isEmpty() ? DefaultFileName() : fileName);
    FReadErrorText = s.ReadErrorText;
    RescaleFont();
    return s.ReadSuccessful;
}

bool TBaseIni::Save(const QString &fileName)
{
    RescaleFont();
    SavedDPI = orvanta::mainFormPPI();
    return orvanta::saveSettingsObject(*this, fileName.isEmpty() ? DefaultFileName() : fileName,
                                       QStringLiteral("Error saving file (base.ini): %1."), false);
}
