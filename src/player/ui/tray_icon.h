#pragma once

// The notification-area icon with its menu ("Orvanta", separator, "Exit") for the player's data module.

#include "player/core/tray_host.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

class TTrayIcon : public QObject, public ITrayIcon
{
    Q_OBJECT
public:
    TTrayIcon();
    ~TTrayIcon() override;

    void Show(const QString &AHint) override;
    void SetHint(const QString &AHint) override;
    QString Hint() const override;
    void SetExitCaption(const QString &ACaption) override;
    QMenu *Menu() const { return FMenu.get(); }

private:
    std::unique_ptr<QMenu> FMenu;
    std::unique_ptr<QSystemTrayIcon> FIcon;
};
