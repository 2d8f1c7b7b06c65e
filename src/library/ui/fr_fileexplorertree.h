#pragma once

// A file-explorer page as one tree of folders and files with a search edit below it.

#include <QString>
#include <QWidget>

class QAction;
class QFileSystemModel;
class QLineEdit;
class QModelIndex;
class QTreeView;

namespace orvanta::library {

class TExplorerActions;

class TFileExplorerTreeFr : public QWidget
{
    Q_OBJECT
public:
    explicit TFileExplorerTreeFr(QWidget *AParent = nullptr);

    // Reading: the selected path. Writing: the tree is rebuilt open at that folder (at the root when it
    // does not exist).
    QString Folder() const;
    void SetFolder(const QString &AFolder);
    void Init();
    void UpdateColors();
    void UpdateTree();

    TExplorerActions &Actions() const { return *FActions; }
    QTreeView *Tree() const { return MzShellTreeView1; }
    QLineEdit *SearchEdit() const { return Edit1; }
    QAction *ShowSearchBar() const { return Showsearchbar1; }
    // The path of the node last pressed with the mouse.
    QString PressedPath() const { return FN; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void InitTree(const QString &APath);
    void AddToPlaylist();
    void SearchShellTree(bool AFindNext);
    void ApplyTreeFont();

    QTreeView *MzShellTreeView1;
    QLineEdit *Edit1;
    QAction *Showsearchbar1;
    QFileSystemModel *FModel;
    TExplorerActions *FActions;
    QString FN;
    QString Dir;
    QString FScrollTarget; // the folder InitTree opened, until the user expands another
};

} // namespace orvanta::library
