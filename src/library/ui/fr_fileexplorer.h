#pragma once

// A file-explorer page as a folder combo above a list of the folder's files: browse the disks and push files
// into the displayed playlist page, pre-listen them or open them in the track-editing tool.

#include <QString>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QListView;
class QModelIndex;

namespace orvanta::library {

class TExplorerActions;

class TFileExplorerFr : public QWidget
{
    Q_OBJECT
public:
    explicit TFileExplorerFr(QWidget *AParent = nullptr);

    // The folder shown; empty for the computer's drives. Setting a folder that does not exist shows the
    // drives.
    QString Folder() const;
    void SetFolder(const QString &AFolder);
    void Init();
    void UpdateColors();

    TExplorerActions &Actions() const { return *FActions; }
    QListView *List() const { return JamShellList1; }
    QComboBox *Combo() const { return JamShellCombo1; }
    // The path of the current item of the list; empty when none.
    QString SelectedPath() const;

Q_SIGNALS:
    // The list shows another folder.
    void FolderChanged(const QString &AFolder);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ShowFolder(const QString &AFolder);
    void AddToPlaylist();
    void DoubleClicked(const QModelIndex &AIndex);

    QWidget *MzPanel1;
    QComboBox *JamShellCombo1;
    QListView *JamShellList1;
    QFileSystemModel *FModel;
    TExplorerActions *FActions;
    QString FFolder;
};

} // namespace orvanta::library
