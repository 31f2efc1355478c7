#pragma once
// TUdpData: the decoding of one received message into the link's record, as the decoding
// worker runs it. Pure: the caller passes "now" (date and time of an announcement, and of
// a request or data message that left them out).

#include "order/OrderClass.h"
#include "wlan/DvxngMessage.h"

#include <QDateTime>

namespace korvel {

struct UdpDataResult {
    enum class Kind {
        Dropped,        // not a valid DVXNG message, or unknown message or unit type
        Announcement,   // message 1
        RequestOrData,  // messages 2 and 3; Status "0" request, "1" dispensing data
    };
    Kind kind = Kind::Dropped;
    DvxngError error = DvxngError::None;
    TOrderClass record;
};

// record carries the received text in Daten and the link's addresses.
UdpDataResult DecodeUdpData(TOrderClass record, const QDateTime& now);

}  // namespace korvel
