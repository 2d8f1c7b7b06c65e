#pragma once

// The auto-intro rule list (modal): add, edit, delete, move and switch the profile's rules, which change at
// once; "Enable auto intro" is stored and the profile saved when the window closes. The rule editor writes
// one rule on OK only.

#include "settingsui/autointro/auto_intro_rules.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QToolButton;
class TAutoJingle;
class TProfile;
class TTagsList;

class TAutoIntroRuleFrm : public QDialog
{
    Q_OBJECT
public:
    // AIndex -1: a new rule, appended on OK.
    TAutoIntroRuleFrm(TProfile &AProfile, int AIndex, QWidget *AParent);

    QLineEdit *edName, *edPath;
    QToolButton *btnPath;
    QSpinBox *uProbability;
    QCheckBox *chCondition, *chCondition2;
    QComboBox *cbConditionField, *cbConditionRule, *cbConditionField2, *cbConditionRule2;
    QLineEdit *edConditionText, *edConditionText2;
    QComboBox *cbPosType, *cbPos;
    QCheckBox *chSkipFileTypes, *chTagsFilter, *chSkipAfterFileTypes;
    TTagsList *TagsList1;
    QComboBox *cbTagsType;
    QListWidget *clFileTypes;
    QPushButton *btnOK, *btnCancel;

    orvanta::TAutoIntroRuleForm Values() const;
    void accept() override;

private:
    // The list entries from the language file, by their index.
    void TranslateLists();
    void Load(const orvanta::TAutoIntroRuleForm &AForm);
    void UpdateEnabled();
    TProfile &FProfile;
    TAutoJingle *InAJ = nullptr;
};

class TAutoIntroFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAutoIntroFrm(TProfile &AProfile, QWidget *AParent);

    // Saves the profile when the window closes; the main window's profile file unless set.
    std::function<void()> SaveProfile;

    QListWidget *lvRules;
    QToolButton *btAdd, *btDelete, *btEdit, *btMoveUp, *btMoveDown;
    QCheckBox *chAutoIntroRules;
    QPushButton *btnOK;

    void FillList();
    void EditRule(int AIndex);
    void done(int AResult) override;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void MoveSelected(int ADelta);
    int SelectedRow() const;
    TProfile &FProfile;
    orvanta::TAutoIntroRuleList FList;
    bool FUpdatingList = false;
};

// The rule list over AParent, modal.
void ShowAutoIntroRules(QWidget *AParent);
