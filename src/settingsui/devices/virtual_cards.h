#pragma once

// Virtual sound cards: PulseAudio null sinks that this program adds and removes with `pactl` (argument
// lists, never a shell). They last until the sound server restarts.

#include <QString>
#include <QStringList>

namespace orvanta::settingsui {

inline constexpr char kVirtualCardPrefix[] = "orvanta_virtual_";

// Module ids of our null sinks in `pactl list short modules` output, in load order.
QStringList VirtualCardModules(const QString &AModuleList);
// The sink name of the next card: the prefix and the lowest unused number from 1.
QString NextVirtualCardName(const QString &AModuleList);

// The pactl calls, each waiting at most ATimeoutMs. Errors come back in AError.
class TVirtualCards
{
public:
    // The number of our null sinks; 0 when pactl cannot run.
    int Count(QString *AError = nullptr) const;
    bool Add(QString *AError = nullptr) const;
    // Removes the card added last; false when there is none.
    bool Remove(QString *AError = nullptr) const;

private:
    bool Run(const QStringList &AArgs, int ATimeoutMs, QString *AOutput, QString *AError) const;
    bool ListModules(QString *AOutput, QString *AError) const;
};

} // namespace orvanta::settingsui
