/*
 * Keeps two menus in step with the preset files of one folder. Each menu action maps back to its
 * file through its caption, and loading goes through the owner's callback. A delete can be vetoed
 * by one callback and is reported to another.
 */
#include "player/ui/items/preset_manager.h"

#include "core/items/ov_specialitems.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/items/preset_files.h"

#include <QAction>
#include <QFile>
#include <QMenu>

TPresetManager::TPresetManager(const QString &APresetFolder, QMenu *ALoadMenu, QMenu *ADelMenu, QObject *AOwner,
                               TPresetManagerEvent AOnLoadPreset, const QString &APresetExt)
    : QObject(AOwner), FLoadMenu(ALoadMenu), FDelMenu(ADelMenu), FOnLoadPreset(std::move(AOnLoadPreset)),
      FPresetFolder(APresetFolder), FPresetExt(APresetExt)
{
}

QString TPresetManager::FileOf(const QString &ACaption) const
{
    // The folder is joined to the name without a separator, so it must end with one: folder
    // "presets/", caption "Rock" and extension "prs" give "presets/Rock.prs".
    return FPresetFolder + RemoveAmpersands(ACaption) + QLatin1Char('.') + FPresetExt;
}

void TPresetManager::UpdateMenus()
{
    // Both menus are cleared and refilled on every call, so this runs again after any change to
    // the folder.
    FLoadMenu->clear();
    FDelMenu->clear();
    const QStringList files = GetPresetList(FPresetFolder, FPresetExt);
    for (const QString &fn : files) {
        const QString caption = GetTitleFromFileName(fn);
        QAction *load = FLoadMenu->addAction(caption);
        connect(load, &QAction::triggered, this, [this, load] {
            if (FOnLoadPreset)
                FOnLoadPreset(load, FileOf(load->text()));
        });
        QAction *del = FDelMenu->addAction(caption);
        connect(del, &QAction::triggered, this, [this, del] {
            // OnBeforeDeletePreset may set allow to false to keep the file.
            bool allow = true;
            if (OnBeforeDeletePreset)
                OnBeforeDeletePreset(del, allow);
            if (!allow)
                return;
            const QString file = FileOf(del->text());
            if (!QFile::remove(file))
                MyMessageBox(QStringLiteral("Unable to delete preset"), QStringLiteral("Error"), orvanta::MB_ICONERROR);
            // The menus are rebuilt after every delete attempt, and OnDeletePreset then receives
            // the file's path.
            UpdateMenus();
            if (OnDeletePreset)
                OnDeletePreset(this, file);
        });
    }
    if (files.isEmpty())
        for (QMenu *m : {FLoadMenu, FDelMenu})
            m->addAction(QStringLiteral("(no presets)"))->setEnabled(false);
    if (IncludeDefaultPreset) {
        // The default entry goes before the first action, which exists even with no presets
        // because of the placeholder. It loads with an empty file name.
        QAction *first = FLoadMenu->actions().value(0);
        auto *def = new QAction(DefaultPresetCaption, FLoadMenu);
        FLoadMenu->insertAction(first, def);
        FLoadMenu->insertSeparator(first);
        connect(def, &QAction::triggered, this, [this, def] {
            if (FOnLoadPreset)
                FOnLoadPreset(def, QString());
        });
    }
}
