#pragma once

// What the main window does with the records and requests of the sibling programs. The window (or a
// test) supplies the actions through ISiblingTarget; this part checks the records and decides. Main
// thread only.

#include "services/mainwindow/sibling_records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TSchedule;

namespace orvanta {

class ISiblingTarget
{
public:
    virtual ~ISiblingTarget();
    // Events files of the advertisement scheduler are read only from inside this folder.
    virtual QString DataFolder() const = 0;
    virtual bool LoadAdsSchedule(const QString &AFileName, bool ADeleteOld) = 0;
    // The library name of a "makelibrary" command text.
    virtual QString LibraryName(const QString &ACommand) const = 0;
    // Appends the event to the event list and lets every scheduler page rebuild its tree.
    virtual void AddScheduleEvent(std::unique_ptr<TSchedule> AEvent) = 0;
    // The pending new-event text; opens the event editor and brings the window forward.
    virtual void NewEventText(const QString &AText) = 0;
    // A refused record, for the event log.
    virtual void Report(const QString &AText) = 0;
};

class TSiblingMessages
{
public:
    explicit TSiblingMessages(ISiblingTarget *ATarget);

    // WM_COPYDATA: 1 after an accepted library update, 0 otherwise. Records of a wrong size or an unknown
    // kind are ignored; an events file outside the data folder and a library update that is not one
    // "makelibrary" command are refused and reported.
    qint64 CopyData(qint64 ADwData, const QByteArray &AData);

private:
    void AdsEvents(const TFileNameRecord &ARecord);
    qint64 LibraryUpdate(const TLibraryUpdateRecord &ARecord);

    ISiblingTarget *FTarget;
};

// The row the track editor's neighbour request leads to: from AFirstSelected one row at a time in
// ADirection (-1 or 1) to the first row that holds a plain audio file. ARowFiles holds each row's item
// text, empty for a row without an item. -1 when there is none, the direction is 0 or nothing is selected.
int NeighbourTrackRow(const QStringList &ARowFiles, int AFirstSelected, int ADirection);

// The files the track editor may have changed: collected by neighbour requests and editor exits, taken as
// a whole by the window's re-read. Main thread only.
void AddCueBenchEditedFile(const QString &AFileName);
QStringList TakeCueBenchEditedFiles();

} // namespace orvanta
