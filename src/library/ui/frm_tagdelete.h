#pragma once

// The tag delete dialog: the calling control's tags as chips; the rows selected at OK name the tags to
// remove (the control removes them). Main thread only.

#include "library/tags/ov_taglist.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TTagDeleteFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TTagDeleteFrm(QWidget *AOwner);

    void SetTags(const QStringList &ATags) { FTags = ATags; }
    void SetTagColors(const orvanta::library::TTagColors &AColors) { FTagColors = AColors; }
    // The captions of the selected rows in row order.
    QStringList SelectedTags() const;

    QListWidget *LV;
    QPushButton *btOK;
    QPushButton *btCancel;

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillList();

    QStringList FTags;
    orvanta::library::TTagColors FTagColors;
};
