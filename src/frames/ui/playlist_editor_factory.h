#pragma once

// What the playlist views' editor takes from drag sources of the windows: a cart button's entry.

#include <QStringList>

#include <optional>

class QObject;

namespace orvanta {

// The entry a dragged cart button offers: its item's file, or its command with ".command" appended;
// nullopt when ASource is no cart button with an item.
std::optional<QStringList> CartButtonEntry(const QObject *ASource);

} // namespace orvanta
