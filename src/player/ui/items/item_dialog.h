#pragma once

// The frame shared by the special-item dialogs: a form of rows, an optional "Set broadcast title:" row fed
// from the profile's title history, and OK/Cancel. OK runs Validate (a refusal keeps the dialog open) and
// then BuildName; the title goes to the top of the history.

#include <QDialog>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QPushButton;

class TItemDialog : public QDialog
{
    Q_OBJECT
public:
    TItemDialog(const QString &AObjectName, const QString &ACaption, const QString &ASection, QWidget *AParent);

    QString Name() const { return FName; }
    QString Title() const;
    QPushButton *OkButton() const;

protected:
    // Adds the title row (hidden with AHide) holding ATitle.
    void AddTitleRow(bool AHide, const QString &ATitle);
    // Translates the captions of ASection and applies the auxiliary font (AAux) on show.
    void showEvent(QShowEvent *AEvent) override;
    virtual bool Validate() { return true; }
    virtual QString BuildName() const = 0;

    QFormLayout *FForm;
    bool FAuxFont = true;

private:
    void OkClick();

    QString FSection;
    QString FName;
    QComboBox *FTitle = nullptr;
    QDialogButtonBox *FButtons;
    bool FTranslated = false;
};
