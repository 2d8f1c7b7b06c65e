#pragma once

// The built-in pictures of the transport buttons (play, pause, stop, next, previous, and text buttons such
// as "RPT"), worn by every player's transport until a button style replaces them.

#include <QPixmap>
#include <QString>

class TMzButton;

namespace orvanta {

enum TTransportGlyph { tgPlay, tgPause, tgStop, tgNext, tgPrev, tgText };

// Drawn at twice its size so that it stays sharp on dense screens. Every state has its own: a button
// draws nothing where a state's picture is missing.
QPixmap TransportPicture(TTransportGlyph AGlyph, bool ADown, bool AOver, const QString &AText = QString());
// The four states' pictures onto AButton, at the pictures' size.
void WearTransportPictures(TMzButton &AButton, TTransportGlyph AGlyph, const QString &AText = QString());

} // namespace orvanta
