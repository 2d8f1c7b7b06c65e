/*
 * Builds the tray icon and its menu once and forwards the menu entries and a plain click to the
 * OnRestore and OnExit callbacks, which are skipped while unset. Show picks the icon and makes it
 * visible; the hint methods read and write the icon's tool tip.
 */
#include "player/ui/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon() : FMenu(std::make_unique<QMenu>()), FIcon(std::make_unique<QSystemTrayIcon>())
{
    FIcon->setObjectName(QStringLiteral("TrayIcon1"));
    FMenu->setObjectName(QStringLiteral("TrayMenu"));
    QAction *restore = FMenu->addAction(QStringLiteral("Orvanta"));
    restore->setObjectName(QStringLiteral("N35_ov"));
    QFont bold = restore->font();
    bold.setBold(true);
    restore->setFont(bold);
    FMenu->addSeparator()->setObjectName(QStringLiteral("N44"));
    QAction *exit = FMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("N45"));
    // The icon does not take ownership of the menu; FMenu keeps it alive.
    FIcon->setContextMenu(FMenu.get());
    connect(restore, &QAction::triggered, this, [this] {
        if (OnRestore)
            OnRestore();
    });
    connect(exit, &QAction::triggered, this, [this] {
        if (OnExit)
            OnExit();
    });
    // Only a plain click (Trigger) restores; other activation reasons do nothing here.
    connect(FIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason AReason) {
        if (AReason == QSystemTrayIcon::Trigger && OnRestore)
            OnRestore();
    });
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::Show(const QString &AHint)
{
    // Falls back to the style's play icon when the theme has none; either is rendered at 16 by 16.
    QIcon icon = QIcon::fromTheme(QStringLiteral("orvanta"));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_MediaPlay);
    FIcon->setIcon(QIcon(icon.pixmap(16, 16)));
    FIcon->setToolTip(AHint);
    FIcon->show();
}

void TTrayIcon::SetHint(const QString &AHint)
{
    FIcon->setToolTip(AHint);
}

QString TTrayIcon::Hint() const
{
    return FIcon->toolTip();
}

void TTrayIcon::SetExitCaption(const QString &ACaption)
{
    // Finds the entry by the object name set in the constructor; without a match the caption
    // stays.
    if (QAction *exit = FMenu->findChild<QAction *>(QStringLiteral("N45")))
        exit->setText(ACaption);
}
