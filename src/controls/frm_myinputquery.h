#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Applies the translated captions of a language-file section to a form's components (by object name).
// The language files belong to the core settings; the dialog takes the routine from its caller.
using TranslateCaptionsFn = std::function<void(QWidget &form, const QString &section)>;

// The general one-line text input: a title, one edit box, OK and Cancel.
class TRenameFrm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Res READ Res)
public:
    explicit TRenameFrm(QWidget *mainForm = nullptr, TranslateCaptionsFn translate = {});

    QString Res() const;
    // The question above the edit box; none (the default) shows no line for it.
    void SetPrompt(const QString &APrompt);
    QLabel *lbPrompt() const { return FPrompt; }
    QLineEdit *edString() const { return FEdString; }
    QPushButton *btOK() const { return FBtOK; }
    QPushButton *Button7() const { return FButton7; }

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void fitHeight();

    QLabel *FPrompt;
    QLineEdit *FEdString;
    QPushButton *FBtOK;
    QPushButton *FButton7;
    TranslateCaptionsFn FTranslate;
    bool FShownOnce = false;
};

// The edited text when the user confirms with OK, else Default. The prompt shows above the edit box.
QString MyInputBox(const QString &caption, const QString &prompt, const QString &def,
                   QWidget *mainForm = nullptr, const TranslateCaptionsFn &translate = {});
// True and Value := the edited text on OK; otherwise False with Value unchanged.
bool MyInputQuery(const QString &caption, const QString &prompt, QString &value,
                  QWidget *mainForm = nullptr, const TranslateCaptionsFn &translate = {});
