#pragma once
// Texts and images of order states and result codes in the order list (pure functions).

#include "netclient/OrderGrid.h"

#include <QChar>
#include <QString>

namespace korvel {

// The text of a result code '0'-'7' (anything else is an unknown result).
QString ResultCodeText(QChar code);

struct TStateCell {
    int Image = imgNone;
    QString Text;
};

// The state column: image and text of an order state; ownLocation for an active order
// that runs at the control's own location.
TStateCell StateCell(QChar state, QChar resultCode, bool ownLocation);

}  // namespace korvel
