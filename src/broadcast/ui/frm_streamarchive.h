#pragma once

// The stream archive's set-up dialog: source, codec, bitrate, channels, sample rate, file-name template
// with a live example, splitting and microphone-only recording. It only stores the player settings.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TStreamArchiveFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TStreamArchiveFrm(QWidget *AParent = nullptr);

    // Set by the archive tool button: opens with recording on and microphone-only off.
    bool OverrideSAState = false;
    // Picks a folder (the system dialog by default); false when cancelled.
    std::function<bool(QString &AFolder)> PickFolder;

    QCheckBox *chStreamArchive;
    QComboBox *cbEncSrc;
    QComboBox *cbFormat;
    QComboBox *cbBitrate;
    QLabel *lbl121;
    QComboBox *cbChannels;
    QComboBox *cbSampleFreq;
    QLineEdit *edFolder;
    QPushButton *Button17;
    QLabel *lblLabel73;
    QLabel *lbl74l;
    QCheckBox *chSplitRecs;
    QSpinBox *uSplitMin;
    QCheckBox *chSAMicOnly;
    QPushButton *Button1;
    QPushButton *Button2;

    void FormShow();
    void cbFormatChange();
    void edFolderChange();
    void Button17Click();
    // OK: stores the settings, asks before overwriting an existing file, closes with Accepted.
    void Button1Click();
    // The full example the label shows shortened.
    QString Example() const { return FExample; }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    QString FExample;
};
