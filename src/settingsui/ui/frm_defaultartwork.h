#pragma once

// "Default artwork": shows, replaces and clears the picture used for tracks without cover art. Changes
// take effect on disk at once.

#include <QDialog>

class QLabel;
class QPushButton;

class TDefaultArtworkFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDefaultArtworkFrm(QWidget *AParent = nullptr);

    // The preview from the stored file, or empty.
    void Refresh();
    // Replaces the stored picture by AFile; a failure is told with the caption "Error".
    void Change(const QString &AFile);
    // Asks first; removes the stored picture on Yes.
    void Clear();

    QLabel *Image1;
    QPushButton *btChange;
    QPushButton *btClear;
    QPushButton *btClose;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

void ShowDefaultArtwork(QWidget *AOwner);
