#pragma once

// The tag list editor: the installation's user tags (add, rename, delete, colour, reorder by dragging) with a
// check box each for the tags the calling control is to carry. The file is read when the dialog is shown
// and rewritten, atomically, only by OK; Cancel leaves it as it was. Main thread only.

#include "core/settings/com_colors.h"

#include <QDialog>
#include <QListWidget>

class QComboBox;
class QPushButton;
class QToolButton;

class TTagListView : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    // The row ARow moves to ATarget: upwards it takes the target's place, downwards it lands after it.
    std::function<void(int ARow, int ATarget)> OnMoveRow;

protected:
    void dropEvent(QDropEvent *AEvent) override;
};

// Tells who shows tag colours that a tag list editor has rewritten the file.
class TTagListEvents : public QObject
{
    Q_OBJECT
public:
    static TTagListEvents &Instance();

Q_SIGNALS:
    void Saved(const QString &AFileName);
};

class TTagListEditFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TTagListEditFrm(QWidget *AOwner);

    QString TagsFN() const { return FTagsFN; }
    void SetTagsFN(const QString &AFileName) { FTagsFN = AFileName; }
    QString SelectedTags() const { return FSelectedTags; }
    void SetSelectedTags(const QString &ATags) { FSelectedTags = ATags; }

    // Raise std::runtime_error "Tag list source not set" without a file name.
    void LoadTagList();
    // False with the error shown when the file could not be written.
    bool SaveTagList();
    void MoveRow(int ARow, int ATarget);
    // Adds the name (after ValidateTagName) as a new blue last row; false when refused.
    bool AddTag(QString AName);
    // Renames the selected row; a change of letter case alone is ignored. False when refused.
    bool RenameSelected(QString AName);
    // Strips "[" and "]"; refuses (with its message) an empty name or one a row already has.
    bool ValidateTagName(QString &AName);
    void SetRowColor(TColor AColor);

    TTagListView *LV;
    QToolButton *btAdd;
    QToolButton *btDelete;
    QToolButton *btEdit;
    QComboBox *cbColor;
    QPushButton *btOK;
    QPushButton *btCancel;

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void CheckSelectedTags();
    void CollectSelectedTags();
    void LVChange();
    void SetBoxColor(TColor AColor);
    void ColorChosen(int AIndex);
    QListWidgetItem *NewRow(const QString &AName, TColor AColor);

    QString FTagsFN;
    QString FSelectedTags;
    bool FLockUpdate = false;
};
