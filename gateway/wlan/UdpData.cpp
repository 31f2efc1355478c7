#include "wlan/UdpData.h"

namespace korvel {

namespace {

void fillAnnouncement(const DvxngMessage& m, const QDateTime& now, TOrderClass& r)
{
    r.Status = QStringLiteral("2");
    r.DispenserFirmware = m.firmware;
    r.DispenserKonfigurationsbyte = m.configurationByte;
    r.DispenserWLAN = QString::number(m.wlan);
    if (m.hasProductNumber)
        r.Quality = QString::number(m.productNumber);
    r.Datum = now.toString(QStringLiteral("dd.MM.yyyy"));
    r.Zeit = now.toString(QStringLiteral("hh:mm:ss"));
}

void fillRequestOrData(const DvxngMessage& m, const QDateTime& now, TOrderClass& r)
{
    r.Status = QString::number(m.status);
    r.Auftragsnummer = m.order;
    r.DispenserPosition = QString::number(m.position);
    r.AbgabeMenge = m.quantityMl / 1000.0;
    r.BedienerNummer = QString::number(m.operatorNumber);
    // A request without date and time gets the gateway's (data without them never get here).
    r.Datum = m.date.isEmpty() ? now.toString(QStringLiteral("ddMMyy")) : m.date;
    r.Zeit = m.time.isEmpty() ? now.toString(QStringLiteral("hhmmss")) : m.time;
    r.DispenserPoint = QStringLiteral("0");
    if (m.number == 3) {
        r.Quality = DvxngQuality(m.productNumber);
        r.DispenserPoint = QString::number(m.point);
    }
}

}  // namespace

UdpDataResult DecodeUdpData(TOrderClass record, const QDateTime& now)
{
    UdpDataResult result;
    const DvxngDecoded decoded = DecodeDvxngMessage(record.Daten);
    result.error = decoded.error;
    if (!decoded.ok())
        return result;
    const DvxngMessage& m = decoded.message;
    // Dispensing data are money: without the unit's date and time a repeat could not be told
    // from a second dispensing. The unit keeps them and sends them again.
    if (m.number != 1 && m.status == Dvxng::StatusDispensingData && (m.date.isEmpty() || m.time.isEmpty())) {
        result.error = DvxngError::MissingFields;
        return result;
    }
    record.Job = QStringLiteral("TelegrammValues");
    record.Telegramm = m.number;
    record.Freigabe = -1;
    record.FreigabeStatus.clear();
    record.DispenserTyp = m.unitType;
    record.DispenserNummer = m.worksNumber;
    if (m.number == 1) {
        fillAnnouncement(m, now, record);
        result.kind = UdpDataResult::Kind::Announcement;
    } else {
        fillRequestOrData(m, now, record);
        result.kind = UdpDataResult::Kind::RequestOrData;
    }
    result.record = std::move(record);
    return result;
}

}  // namespace korvel
