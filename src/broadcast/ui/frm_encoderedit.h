#pragma once

// The encoder editor: adds a streaming output or edits one (connection and encoder, station information,
// metadata options, where listener statistics come from), and offers to reconnect a running output whose
// connection settings changed. Writes the output only on OK.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TBroadcastSettings;
class TMzComboBox;
class TMzEdit;
class TMzNumberBox;

class TEncoderEditFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEncoderEditFrm(QWidget *AParent = nullptr);

    // Set by the opener before showing.
    int Idx = -1;
    TBroadcastSettings *BroadcastSettings = nullptr;
    QString HelpFilePath;
    QString LangFilePath;
    QString LangFileSect = QStringLiteral("Settings.Captions");
    QLabel *sConfirm;

    bool EncoderChanged() const { return FEncoderChanged; }
    // The format code of the selected entry; -1 when none.
    int SelectedFormat() const;
    // Selects the entry of AFormat (none when the list has no such entry).
    void SelectFormat(int AFormat);

    QTabWidget *Pages;
    TMzEdit *ed_server;
    TMzEdit *ed_Password;
    QLabel *lbShowPassword;
    QCheckBox *chk_public;
    TMzComboBox *cb_Bitrate;
    QLabel *lbBitrate;
    TMzComboBox *cbFormat;
    TMzComboBox *cbSampleFreq;
    TMzComboBox *cbChans;
    TMzEdit *edDisplayName;
    TMzNumberBox *nbAutoReconnect;
    QPushButton *btWizard;
    TMzEdit *ed_title, *ed_url, *ed_desc, *ed_genre, *ed_ICQ, *ed_AIM, *ed_IRC;
    QCheckBox *chOverrideInfo;
    TMzComboBox *cbMetaEnc;
    QCheckBox *chDoNotSendMetadata;
    QCheckBox *chCustomTitleFormat;
    TMzEdit *edCustomTitleFormat;
    QRadioButton *rbStatsFromServer;
    QRadioButton *rbStatsFromRelay;
    TMzEdit *edRelayServerAddress;
    TMzEdit *edRelayPort;
    TMzComboBox *cbRelayServerType;
    QLabel *lbRelayMount;
    TMzEdit *edRelayMount;
    TMzEdit *ed_adminpass;
    QLabel *lbShowAdminPass;
    QCheckBox *chStatsSSL;
    QPushButton *Button1; // OK
    QPushButton *Button2; // Cancel

    // Fills the controls (what showing does); the opener may call it before exec().
    void FormShow();
    // OK: writes the output, asks to reconnect when needed, closes with Accepted.
    void Button1Click();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ed_serverChange();
    void cbFormatChange();
    void StatsSourceClick();
    void cbRelayServerTypeChange();
    void OpenWizard();
    void MarkChanged();

    bool FEncoderChanged = false;
    bool FShown = false;
    bool FFilling = false;
    QList<QWidget *> FRelayControls;
};
