#pragma once

// The event-log list's view of the event log: the log's visible entries in the list's four columns
// (time, date, title, file name), error rows in red. The header texts can be replaced (translation).

#include <QIdentityProxyModel>
#include <QStringList>

class TMainLog;
struct TMainLogEntry;

class TLogListModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit TLogListModel(QObject *AParent = nullptr);

    void SetLog(TMainLog *ALog);
    TMainLog *Log() const { return FLog; }
    // The entry of a row of this model; nullptr when none.
    const TMainLogEntry *Entry(int ARow) const;

    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    bool setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue,
                       int ARole = Qt::EditRole) override;

private:
    TMainLog *FLog = nullptr;
    QStringList FHeaders;
};
