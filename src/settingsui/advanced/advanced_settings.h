#pragma once

// The advanced settings table: 66 settings of the player and system settings objects without a control in
// the settings dialog, each addressed by "PlayerIni." or "SystemIni." and its property name. Values are
// edited as text; every row is converted before any is written, so a bad row writes nothing.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class QObject;

namespace orvanta {

struct TAdvancedRow
{
    QString Caption;
    QString InternalName;
    QString Value;
    // The value is exactly "True" or "False": it is only switched between the two.
    bool Choice = false;
};

class TAdvancedSettings
{
public:
    static constexpr int kRowCount = 66;

    // The two settings objects (not owned); numbers in ALocale's format.
    TAdvancedSettings(QObject *APlayerIni, QObject *ASystemIni, const QLocale &ALocale = QLocale());

    // Every row with the current value, in table order.
    QList<TAdvancedRow> Read() const;

    struct TApplyResult
    {
        int BadRow = -1; // the first row that does not convert; -1 when all were written
        QString Error;
        bool Ok() const { return BadRow < 0; }
    };
    // AValues holds one text per row in table order.
    TApplyResult Apply(const QStringList &AValues) const;

private:
    QObject *Target(const QString &AInternalName, QString *AProperty) const;
    QObject *FPlayerIni;
    QObject *FSystemIni;
    QLocale FLocale;
};

} // namespace orvanta
