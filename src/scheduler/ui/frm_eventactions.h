#pragma once

// The list of an event's actions (one a line), the insert-command dialog and the program picker.

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace orvanta::scheduler {

class TEventActionsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEventActionsFrm(QWidget *AParent = nullptr);

    // Shows the items; on OK AItems holds the list's items in order.
    static bool Exec(QWidget *AParent, QStringList &AItems);
    void SetItems(const QStringList &AItems);
    QStringList Items() const;

    // The items "Add action" offers; each seam returns false when cancelled (tests replace them).
    std::function<bool(QStringList &AFiles)> AskFiles;
    std::function<bool(QString &AName)> AskCommand;
    std::function<bool(QString &AText)> AskComment;
    std::function<bool(QString &ARes)> AskWizard;
    void AddFiles();
    void AddCommand();
    void AddComment();
    void AddWizard();
    void EditSelected();
    void DeleteSelected();

    QListWidget *lActions2;
    QPushButton *BitBtn3; // add action
    QPushButton *BitBtn4; // edit action
    QPushButton *BitBtn9; // delete action
    QMenu *PopupMenu1;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
};

class TInsCommandFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TInsCommandFrm(QWidget *AParent = nullptr);
    QComboBox *ComboBox1;
    QString FName; // after OK
};

class TFrmRun : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmRun(QWidget *AParent = nullptr);
    QLineEdit *Edit1;
};

} // namespace orvanta::scheduler
