#pragma once

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QStringList>

class TMzTrack;

// The shared image collection: toolbar and button icons that windows pick by entry name, each in the
// sizes the entry lists. Created once at start-up, before the main window.
class TdmCommon : public QObject
{
    Q_OBJECT
public:
    explicit TdmCommon(QObject *parent = nullptr);

    struct Entry
    {
        QString name;
        QList<int> sizes;
    };
    static const QList<Entry> &entries();

    // The icon of an entry (a null icon for a name that is not in the collection).
    QIcon icImages(const QString &name) const { return FImages.value(name); }
    QStringList names() const { return FImages.keys(); }

private:
    QMap<QString, QIcon> FImages;
};

// Fills the volume slider's groove (155 × 9) and knob (21 × 22) pictures.
void LoadVolumeSliderImages(TMzTrack &track);
