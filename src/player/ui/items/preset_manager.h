#pragma once

// Lists the preset files of a folder in a "load" menu and a "delete" menu: one entry per preset named after
// its file; "(no presets)" disabled when there is none; an optional "(Default)" entry on top of the load menu.

#include <QObject>
#include <QString>

#include <functional>

class QMenu;

class TPresetManager : public QObject
{
    Q_OBJECT
public:
    using TPresetManagerEvent = std::function<void(QObject *ASender, const QString &AFileName)>;
    using TPresetManagerEventConfirm = std::function<void(QObject *ASender, bool &AAllow)>;

    TPresetManager(const QString &APresetFolder, QMenu *ALoadMenu, QMenu *ADelMenu, QObject *AOwner,
                   TPresetManagerEvent AOnLoadPreset, const QString &APresetExt);
    void UpdateMenus();

    TPresetManagerEvent OnDeletePreset;
    TPresetManagerEventConfirm OnBeforeDeletePreset;
    bool IncludeDefaultPreset = false;
    QString DefaultPresetCaption = QStringLiteral("(Default)");

private:
    QString FileOf(const QString &ACaption) const;

    QMenu *FLoadMenu;
    QMenu *FDelMenu;
    TPresetManagerEvent FOnLoadPreset;
    QString FPresetFolder;
    QString FPresetExt;
};
