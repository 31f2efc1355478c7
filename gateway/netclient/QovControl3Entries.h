#pragma once
// The records of the order list control's lists, each with the fields that matching,
// display and sorting read. The fields are read from the record once per change, so a
// comparison never decodes a 1847-character order again. Pure functions, no network.

#include "platform/QovPtr.h"

#include <qov3.h>

#include <QChar>
#include <QString>

namespace korvel {

enum class TSortMode {
    sOrder,
    sPos,
    sLicPlate,
    sPlannedStart,
    sCustName,
    sOrderState,
    sService,
    sResultDate,
    sOrderText,
    sResultText
};

QString QovText(const QOVCHAR* text);
const QOVCHAR* QovStr(const QString& text);

// An order record (reference id '5') of FOrderList.
struct TQovOrderEntry {
    QovPtr<IQovSend> Send;
    QString Order;
    int Pos = 0;
    QString LicPlate;
    QChar State = u' ';
    QChar ResultCode = u'0';
    QString RealDLoc;
    QString OrderDId;
    QString OrderText;
    QString CustLastName, CustFirstName;
    QString VehManufac, VehModell;
    QString PlannedGroup;
    QString RealStartText, RealEndText;
    qint64 PlannedStart = 0;
    bool HasOrderData = false;  // the record carries an order (data length > 0)
    bool Own = false;           // belongs to one of the control's own services
};

// A vehicle record (reference id '3').
struct TQovVehicleEntry {
    QovPtr<IQovSend> Send;
    QString Order;
    int Pos = 0;
    QString LicPlate;
};

// A result record of the history.
struct TQovResultEntry {
    QovPtr<IQovSend> Send;
    QString LicPlate;
    QString ServiceDId;
    qint64 Time = 0;
    QString TimeText;
    QString RefStr;
    QString Order;
    int Pos = 0;
    QString ResultText;
};

// Reads the entry's fields from its record again (after a change of the record).
void RefreshOrderEntry(TQovOrderEntry& entry, bool normalizePlate);
void RefreshVehicleEntry(TQovVehicleEntry& entry, bool normalizePlate);
void RefreshResultEntry(TQovResultEntry& entry, bool normalizePlate);

// The record's order data, or null when it holds none.
QovPtr<IQovOrder> OrderOf(IQovSend* send);

// Key of a record for matching by order number and position.
QString OrderMatchKey(const QString& order, int pos);

// True when a comes before b in the list sorted by mode (up false reverses every
// comparison). ownDLoc counts an active order of another location one state higher.
bool OrderPrecedes(const TQovOrderEntry& a, const TQovOrderEntry& b, TSortMode mode, bool up, const QString& ownDLoc);
bool ResultPrecedes(const TQovResultEntry& a, const TQovResultEntry& b, TSortMode mode, bool up);
// Whether the mode sorts the list of that kind at all.
bool SortsOrders(TSortMode mode);
bool SortsResults(TSortMode mode);

}  // namespace korvel
