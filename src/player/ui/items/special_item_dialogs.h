/*
 * Declares six dialogs derived from TItemDialog. Each one overrides BuildName, and the stream and
 * time-announcement dialogs also override Validate. Their controls are public fields, so callers
 * can fill and read them directly. One free Show function per dialog takes the current item text,
 * and title where there is one, and hands the result back through the Name and Title reference
 * parameters with a bool result. TSpecialItemDialogs implements ISpecialItemDialogs with methods
 * of the same shapes, plus track list, teaser and a plain input query.
 */
#pragma once

// The small dialogs that create or edit a special item (stream, line input, speech, time announcement,
// DTMF tones, timed pause) and the window side of EditSpecialItem. Each dialog's name is the item text
// built from its fields when it closes with OK.

#include "player/items/item_texts.h"
#include "player/ui/items/item_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// Of these dialogs, only this one takes a history string in its constructor and splits a duration
// over three spin boxes.
class TStringQryFrm : public TItemDialog
{
    Q_OBJECT
public:
    TStringQryFrm(const QString &AHistory, bool AHideTitle, const QString &AItem, const QString &AItemTitle,
                  QWidget *AParent = nullptr);
    QComboBox *cbURL;
    QSpinBox *edHours, *edMinutes, *edSeconds;
    QCheckBox *chPodcast;

protected:
    // Only this dialog and TAddSayTimeFrm add a Validate check on top of BuildName.
    bool Validate() override;
    QString BuildName() const override;
};

class TFrmAddLineIn : public TItemDialog
{
    Q_OBJECT
public:
    TFrmAddLineIn(bool AHideTitle, const QString &AItem, const QString &AItemTitle, QWidget *AParent = nullptr);
    QComboBox *cbInput;
    QSpinBox *edMinutes, *edSeconds;

protected:
    QString BuildName() const override;
};

class TAddTTSFrm : public TItemDialog
{
    Q_OBJECT
public:
    TAddTTSFrm(const QString &AItem, QWidget *AParent = nullptr);
    QPlainTextEdit *mmText;
    QComboBox *cbSpeed;

protected:
    // An event filter is installed only here, for work on the text editor or speed list.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    QString BuildName() const override;
};

class TAddSayTimeFrm : public TItemDialog
{
    Q_OBJECT
public:
    explicit TAddSayTimeFrm(QWidget *AParent = nullptr);
    QLineEdit *edFolder;

protected:
    QString BuildName() const override;
    bool Validate() override;
};

class TDTMFGenFrm : public TItemDialog
{
    Q_OBJECT
public:
    TDTMFGenFrm(const QString &AItem, QWidget *AParent = nullptr);
    QLineEdit *edSequence;

protected:
    QString BuildName() const override;
};

class TTimedPauseFrm : public TItemDialog
{
    Q_OBJECT
public:
    TTimedPauseFrm(const QString &AItem, const QString &AItemTitle, QWidget *AParent = nullptr);
    QSpinBox *edSeconds;

protected:
    QString BuildName() const override;
};

// Only the URL variant takes a History argument, matching the TStringQryFrm constructor.
bool ShowAddUrlDialog(QString &Name, QString &Title, const QString &History, bool HideTitle, const QString &Item,
                      const QString &ItemTitle);
bool ShowAddLineInDialog(QString &Name, QString &Title, bool HideTitle, const QString &Item, const QString &ItemTitle);
bool ShowAddTtsDialog(QString &Name, const QString &Item);
bool ShowAddSayTimeDialog(QString &Name);
bool ShowDtmfGenDialog(QString &Name, const QString &Item);
// ShowAddSayTimeDialog takes no Item, so its dialog always starts from its defaults.
bool ShowAddPauseDialog(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle);

// The dialogs of the window side, for EditSpecialItem.
class TSpecialItemDialogs : public ISpecialItemDialogs
{
public:
    bool AddUrl(QString &Name, QString &Title, const QString &History, bool HideTitle, const QString &Item,
                const QString &ItemTitle) override;
    bool AddLineIn(QString &Name, QString &Title, bool HideTitle, const QString &Item, const QString &ItemTitle) override;
    bool AddTts(QString &Name, const QString &Item) override;
    bool DtmfGen(QString &Name, const QString &Item) override;
    bool AddPause(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle) override;
    // AddTrackList and Teaser have the same parameter shapes as ShowAddTrackListDialog and
    // ShowTeaserDialog.
    bool AddTrackList(QString &Name, const QString &Item) override;
    bool Teaser(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle) override;
    // Value is both the initial text and, on success, the entered text.
    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override;
};
