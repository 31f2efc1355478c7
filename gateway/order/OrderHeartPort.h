#pragma once
// What the device links (the DVX line and the WLAN meters) call on the order heart. The main
// form implements it; link tests hand in a recording fake. Everything runs on the main thread.

#include "order/OrderClass.h"

#include <QString>

#include <functional>

namespace korvel {

class IOrderHeart {
public:
    virtual ~IOrderHeart() = default;

    // A release request from a device; the decision comes back through the link's
    // AUFTRAGSFREIGABE (KOMM of the record names the link: "485" or "UDP").
    virtual void AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                                 const QString& Stelle, const QString& Quality, const QString& Username,
                                 const QString& Position, const QString& KOMM, TOrderClass LOrderClass) = 0;
    // The device reports a released order active.
    virtual void DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX) = 0;
    // Running quantity in thousandths of a litre, as decimal text.
    virtual void DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter) = 0;
    // A controller stopped answering: its running dispensings end as interrupted.
    virtual void DVX_LOST_INTERRUPT_ORDER(quint8 Adr) = 0;

    // A device reports the end of a dispensing. Returns the four-digit position of the
    // matched active row ("0000" when none). whenStored runs on the main thread once the
    // dispensing's database row is durable (or was already stored, for a repeated report):
    // only then may the link clear the device (DVX "L", WLAN acknowledgement), so a kill in
    // between makes the device report again instead of losing the record. Without an open
    // database (or when the insert fails) the record goes to the storage spool file and
    // whenStored runs once the spool holds it; the spool enters the database when it opens.
    // When neither can take it, whenStored does not run and the device reports again.
    virtual QString RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status,
                                      double AbgabeMenge, const QString& Auftragsnummer, const QString& Bediener,
                                      const QString& Datum, const QString& Uhrzeit, TOrderClass LOrderClass,
                                      std::function<void()> whenStored) = 0;
};

}  // namespace korvel
