#pragma once
// The images of the order list (state, new, car) and the LED, drawn with QPainter so that
// no bitmap files are needed. Index as TOrderImage; sizes 16 and 32 pixels.

#include "netclient/OrderGrid.h"

#include <QPixmap>

namespace korvel {

QPixmap OrderImage(int index, int size);
QPixmap LedImage(TLedColor color);

}  // namespace korvel
