#pragma once

// The scheduler wizard: a choice of what an event shall do, a page of details, and the composed action
// text in Res after OK. It changes no event itself.

#include "scheduler/wizard/wizard_text.h"

#include <QDialog>

#include <functional>

class ISpecialItemDialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace orvanta::scheduler {

class TScheduleWizFrm : public QDialog
{
    Q_OBJECT
public:
    TScheduleWizFrm(ISpecialItemDialogs &ADialogs, const QStringList &AGroups, QWidget *AParent = nullptr);

    QString Res;
    // From the actions list: a generated playlist is always written to a file.
    void SetGenerateOnly();
    int Page() const;
    // The answers the detail pages hold.
    TWizardAnswers Answers() const;
    void Next();
    void Prev();

    // Seams for the pickers (empty text: cancelled).
    std::function<QString()> AskFile;
    std::function<QString()> AskFolder;
    std::function<QString()> AskProgram;

    QStackedWidget *PageControl1;
    QPushButton *Button1; // < Prev
    QPushButton *Button2; // Next >
    QPushButton *Button3; // Cancel
    // Page 0.
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4, *RadioButton5, *RadioButton10,
        *RadioButton11, *RadioButton12, *RadioButton13, *RadioButton9, *RadioButton16, *rbWizRelay;
    // Page 1.
    QRadioButton *RadioButton6, *RadioButton7, *RadioButton8, *rbSettingsBackup, *rbChangeEncoderSrc,
        *rbStopAllOverlays, *rbEventGroup;
    QSpinBox *UpDown1, *UpDown2;
    QLineEdit *edBackupFN;
    QComboBox *cbEncSrc, *cbEvGroupAction, *cbEvGroup;
    // Page 2.
    QRadioButton *RadioButton14, *RadioButton15, *rbTeaser, *RadioButton17;
    // Page 3.
    QRadioButton *rbTrackList, *rbGetFile;
    QComboBox *cbGetFileMethod;
    QCheckBox *chGetFileDelete;
    QLineEdit *edGetFileFolder;
    // Page 4.
    QComboBox *ComboBox1;
    QCheckBox *chGenOnly;
    QLineEdit *edGenFilename;
    // Page 5.
    QLineEdit *edDownloadUrl, *edDownloadSave;
    QCheckBox *chDownloadPodcast;
    // Page 6.
    QRadioButton *rbRelayStart, *rbRelayStop;
    QLineEdit *edRelayURL;

private:
    bool page0(int &ANext);
    void showPage(int APage);
    ISpecialItemDialogs &FDialogs;
};

} // namespace orvanta::scheduler
