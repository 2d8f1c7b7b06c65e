#pragma once

#include <QList>
#include <QPoint>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// Restores a secondary window's position, size and maximised state when it is shown and saves them
// when it closes, one INI section (Key) per window.
class TMzPosSave : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString IniFileName READ IniFileName WRITE setIniFileName)
    Q_PROPERTY(QString Key READ Key WRITE setKey)
public:
    // The window is the form whose position is kept; the saver is its child. The file starts as the data
    // folder's "windowpos.ini" (set at start-up); windows that keep positions per profile set their own.
    explicit TMzPosSave(QWidget *form);

    QString IniFileName() const { return FIniFile; }
    void setIniFileName(const QString &path) { FIniFile = path; }
    QString Key() const { return FKey; }
    void setKey(const QString &key) { FKey = key; }

    // A window never placed before is centred over the one it was opened from; one that places itself
    // beside something (the notes window beside the playlist) turns that off and keeps its own place.
    void setCentreUnplaced(bool AValue) { FCentreUnplaced = AValue; }

    void RestorePos();
    // False with error() set when the file could not be written; the window's position is then lost but
    // nothing else is touched.
    bool SavePos();
    QString error() const { return FError; }

    // A window whose title strip cannot be grabbed on any screen is moved onto the nearest screen (and
    // shrunk to it when larger); the screens are their available areas.
    static QRect fitOnScreens(const QRect &window, const QList<QRect> &screens);

private:
    QList<QRect> availableScreens() const;
    // The centre of the window this one was opened from (its parent's window, else the active or first
    // visible window), else of the primary screen.
    QPoint anchorCentre() const;

    QWidget *F;
    bool FCentreUnplaced = true;
    QString FIniFile;
    QString FKey;
    bool CanWrite = false;
    QString FError;
};
