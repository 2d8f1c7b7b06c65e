#pragma once

// "Teaser": builds and parses the item text of a teaser (start, transition and end files, where the hooked
// tracks come from, how many, shuffling and automatic hooks) and saves and loads it as a preset.

#include "player/items/item_texts.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TPresetManager;

class TTeaserFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TTeaserFrm(QWidget *AParent = nullptr);
    QString GetTeaserString() const;
    void SetTeaserString(const QString &S);
    static QString GetPresetFolder();
    // Asks for a name and saves the current teaser as a preset (AName given: no question).
    void SavePreset(const QString &AName = QString());
    void LoadPreset(const QString &AFileName);

    QLineEdit *edStart, *edTransition, *edEnd, *edTrackFolder;
    QRadioButton *rbComingUp, *rbFolder;
    QSpinBox *uTracksAhead, *uTrackCnt, *uAutoHookLen;
    QCheckBox *chSubfolders, *chShuffle, *chAutoHook, *chShuffleTransition;
    QPushButton *btnOK, *btnSettings;
    QMenu *mnLoad, *mnDelete;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TTeaserFields Fields() const;
    void UpdateEnabled();

    TPresetManager *FPresets = nullptr;
};

bool ShowTeaserDialog(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle);
