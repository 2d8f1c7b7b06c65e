/*
 * Wraps the event log as a proxy that keeps its rows and columns but supplies its own cell text,
 * colours and headers. Cells are found by row among the log's visible entries, not through the
 * source index's data.
 */
#include "mainwindow/ui/log_list_model.h"

#include "broadcast/reports/main_log.h"
#include "mainwindow/status/log_list.h"

#include <QColor>

TLogListModel::TLogListModel(QObject *AParent) : QIdentityProxyModel(AParent)
{
    // One header per column definition, in definition order; setHeaderData can replace them.
    for (const TLogColumnDef &c : LogColumnDefs())
        FHeaders << QString::fromLatin1(c.Header);
}

void TLogListModel::SetLog(TMainLog *ALog)
{
    FLog = ALog;
    setSourceModel(ALog);
}

const TMainLogEntry *TLogListModel::Entry(int ARow) const
{
    return FLog ? FLog->VisibleEntry(ARow) : nullptr;
}

QVariant TLogListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return {};
    // Can be null without a log or past the visible rows, and it is passed to LogCellText as it
    // is.
    const TMainLogEntry *e = Entry(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole:
        return LogCellText(e, AIndex.column());
    case Qt::ForegroundRole:
        if (e && IsErrorKind(e->Kind))
            return QColor(Qt::red);
        return {};
    default:
        // Other roles give nothing instead of the source's value.
        return {};
    }
}

QVariant TLogListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < FHeaders.size())
        return FHeaders[ASection];
    // Vertical headers and sections past the column definitions fall back to the source model.
    return QIdentityProxyModel::headerData(ASection, AOrientation, ARole);
}

bool TLogListModel::setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue, int ARole)
{
    if (AOrientation != Qt::Horizontal || (ARole != Qt::DisplayRole && ARole != Qt::EditRole) || ASection < 0
        || ASection >= FHeaders.size())
        return false;
    FHeaders[ASection] = AValue.toString();
    // The signal makes attached views repaint that header section.
    Q_EMIT headerDataChanged(AOrientation, ASection, ASection);
    return true;
}
