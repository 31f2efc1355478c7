/*
 * Runs the gateway's WLAN link. A bound UDP socket takes datagrams, filters them and hands
 * decoding to a worker pool; results come back queued to OnDecoded on the object's thread.
 * Announcements update the host's unit registry and get a message 1 answer. Requests go through
 * the order check to the order list and the order heart. Dispensing data are acknowledged with
 * message 9 only after the store is confirmed and the order found. Answers go out on a second
 * pool, and a 30 s timer expires orders and stale stores.
 */
#include "wlan/UnitUDP.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/Unit_Console.h"
#include "wlan/DvxngAnswer.h"
#include "wlan/KordalOrders.h"
#include "wlan/KordalRegistry.h"
#include "wlan/SendTCP.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QPointer>
#include <QUdpSocket>

namespace korvel {

namespace {

const QString RegistryTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
// A store the order heart never confirms (no database) must not hold repeats for ever.
constexpr qint64 StaleStoreMs = 5 * 60 * 1000;
const QString NoOrder = QStringLiteral("00000000000");

qint64 monotonicMs()
{
    // The static clock starts on the first call and counts monotonically from then on, so a change
    // of the wall clock never ages or rejuvenates a pending store.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

QString formatLitres(double litres, int decimals)
{
    // Fixed-point with the given decimals and a dot: 12.3456 with 3 gives "12.346".
    return QString::number(litres, 'f', decimals);
}

}  // namespace

QString LocalIPv4Address()
{
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        // Takes the first IPv4 address of the first interface that is up, running and not
        // loopback, in the order QNetworkInterface lists them. If no interface qualifies, the
        // loopback address is used.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

// The expiry timer is built with 30000 but is enabled only while a socket is bound. Dropped
// datagrams are logged through WriteLog. By default, answers go out through SendTCPLine with its
// default connect timeout.
TFormUDP::TFormUDP(IWlanHost& host, IOrderHeart& heart, QObject* parent)
    : QObject(parent)
    , Explorer(new NetworkExplorer(this))
    , TimerDeleteKordalRequest(30000, this)
    , Drops([this](const QString& line) { WriteLog(line); })
    , host_(host)
    , heart_(heart)
    , answerSender_(
          [](const QString& host, const QString& port, const QString& line) { return SendTCPLine(host, port, line); })
{
    connect(&TimerDeleteKordalRequest, &Timer::onTimer, this, &TFormUDP::TimerDeleteKordalRequestTimer);
    // stateSave_ is single-shot so a burst of registry changes leads to one save.
    stateSave_.setSingleShot(true);
    stateSave_.setInterval(StateSaveDelayMs);
    connect(&stateSave_, &QTimer::timeout, this, &TFormUDP::SaveStateToFile);
    // The detected address is used until LoadWLANini finds a ServerIP in the ini.
    SetSelfIP(LocalIPv4Address());
}

TFormUDP::~TFormUDP()
{
    FormDestroy();
}

void TFormUDP::SetSelfIP(const QString& ip)
{
    FSelfIP = ip;
    FServerIP = ip;
    // selfAddress_ is what ReceiveDatagram compares senders against, so it must follow every
    // change of the server IP.
    selfAddress_ = QHostAddress(ip);
    WriteLog(QStringLiteral("Set Server-IP:") + ip);
}

// ---- Start, switch, close -------------------------------------------------------------------

void TFormUDP::LoadWLANini()
{
    bool ok = false;
    const uint port = IniLesen(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(DefaultUdpPort))
                          .trimmed()
                          .toUInt(&ok);
    // A port that is not a number from 1 to 65535 falls back to DefaultUdpPort, so "0" or "abc"
    // gives the default.
    FDefaultPort = ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : DefaultUdpPort;
    // A PC with several networks announces the one its units are on.
    const QString serverIp = IniLesen(QStringLiteral("NETWORK"), QStringLiteral("ServerIP"), QString()).trimmed();
    // A ServerIP that is not a numeric address is ignored and the detected address stays.
    if (!serverIp.isEmpty() && !QHostAddress(serverIp).isNull())
        SetSelfIP(serverIp);
    // The socket is bound before the state file is read, whatever the ini's Connect value says.
    UDPAktivieren(true);
    if (QFile::exists(StateFilePath())) {
        WriteLog(QStringLiteral("LoadStateToFile:") + StateFilePath());
        LoadStateFromFile();
    }
    emit Loaded();
}

bool TFormUDP::UDPAktivieren(bool Checked)
{
    // Without a port, nothing is switched and the old socket stays.
    if (FDefaultPort == 0)
        return false;
    // The ini is written only after program start, so the switch-on done by LoadWLANini does not
    // overwrite the stored Connect value.
    if (!host_.ProgramStarting())
        IniSchreibenBool(QStringLiteral("NETWORK"), QStringLiteral("Connect"), Checked);
    WriteLog(QStringLiteral("UDP-Server aktivieren:Port=") + QString::number(FDefaultPort));
    if (socket_) {
        socket_->close();
        // deleteLater defers the old socket's deletion to the event loop instead of deleting it
        // here.
        socket_->deleteLater();
        socket_ = nullptr;
    }
    // The expiry timer stays off unless a new socket is bound below.
    TimerDeleteKordalRequest.setEnabled(false);
    if (!Checked) {
        emit LinkSwitched(false);
        return true;
    }
    socket_ = new QUdpSocket(this);
    // Not shared: a port another program holds is an error to log, not a port to split.
    if (!socket_->bind(QHostAddress::AnyIPv4, FDefaultPort, QAbstractSocket::DontShareAddress)) {
        WriteLog(QStringLiteral("UDP-EXCEPTION: ") + socket_->errorString());
        socket_->deleteLater();
        socket_ = nullptr;
        emit LinkSwitched(false);
        return false;
    }
    // readyRead is connected only after the bind has succeeded, on the new socket.
    connect(socket_, &QUdpSocket::readyRead, this, &TFormUDP::IdUDPServerUDPRead);
    TimerDeleteKordalRequest.setEnabled(true);
    emit LinkSwitched(true);
    return true;
}

bool TFormUDP::Active() const
{
    return socket_ != nullptr;
}

void TFormUDP::FormDestroy()
{
    // The socket closes first so no new datagrams arrive. Both pools are then drained, so no
    // worker task that captures this is still running. A debounced save still pending is done here
    // at once.
    if (socket_) {
        socket_->close();
        delete socket_;
        socket_ = nullptr;
    }
    TimerDeleteKordalRequest.setEnabled(false);
    decodePool_.waitForDone();
    answerPool_.waitForDone();
    if (!stateFolder_.isEmpty())
        SaveStateToFile();
}

// ---- Receive ------------------------------------------------------------------------------------

void TFormUDP::IdUDPServerUDPRead()
{
    // One readyRead may stand for several datagrams.
    while (socket_ && socket_->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = socket_->pendingDatagramSize();
        // An oversized datagram is read with a null buffer, which removes it from the queue;
        // without this read the loop would see the same datagram again.
        if (size > Dvxng::MaxDatagramBytes) {
            socket_->readDatagram(nullptr, 0, &sender, &senderPort);  // discards it
            Drops.drop(QStringLiteral("zu lang"),
                       sender.toString() + QStringLiteral(" Bytes=") + QString::number(size));
            continue;
        }
        // std::max guards against a negative pending size.
        QByteArray bytes(std::max<qint64>(size, 0), Qt::Uninitialized);
        const qint64 read = socket_->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort);
        // A failed read ends the loop instead of spinning on the same datagram.
        if (read < 0)
            break;
        bytes.truncate(read);
        ReceiveDatagram(bytes, sender, senderPort);
    }
}

void TFormUDP::ReceiveDatagram(const QByteArray& bytes, const QHostAddress& sender, quint16 senderPort)
{
    // Datagrams from the gateway's own address are ignored.
    if (sender.isEqual(selfAddress_, QHostAddress::TolerantConversion))
        return;
    const QString from = sender.toString();
    // Any bytes passed in here are held to the same size limit as in the read loop.
    if (bytes.size() > Dvxng::MaxDatagramBytes) {
        Drops.drop(QStringLiteral("zu lang"), from + QStringLiteral(" Bytes=") + QString::number(bytes.size()));
        return;
    }
    const QByteArray trimmed = TrimDatagram(bytes);
    // Only text starting with the DVXNG prefix after TrimDatagram goes on; anything else is logged
    // as a drop.
    if (!trimmed.startsWith(Dvxng::Prefix)) {
        Drops.drop(QStringLiteral("kein DVXNG"), from);
        return;
    }
    const QString text = QString::fromLatin1(trimmed);
    host_.SetStatusPanel(3, QStringLiteral("JYX UDP-CONNECTED"));
    WriteLog(QString());
    WriteLog(QStringLiteral("UDP-Rx:") + QString(72, QLatin1Char('=')));
    WriteLog(QStringLiteral("IdUDPServerUDPRead:DispenserIP=") + from + QStringLiteral(" Port=") +
             QString::number(senderPort) + QStringLiteral(" ServerIP=") + FSelfIP + QStringLiteral(" Daten=") + text);

    // The record carries the text and both ends' addresses; DecodeUdpData fills the rest on a
    // worker.
    TOrderClass record;
    record.Job = QStringLiteral("UDP-Rx");
    record.Daten = text;
    record.ClientIP = from;
    record.ClientPort = QString::number(senderPort);
    record.ServerIP = FSelfIP;
    record.ServerPort = QString::number(FDefaultPort);
    record.Simulation = false;
    record.Debug = host_.DebugWlan();
    record.KOMM = QStringLiteral("UDP");
    host_.JYX_DatenVonPCEmpfangen(text);
    StartUdpData(record);
}

bool TFormUDP::StartUdpData(const TOrderClass& record)
{
    const QDateTime now = Clock::now();
    // trySubmit returns false when the pool cannot take more work. The worker only decodes; the
    // result is posted queued, so OnDecoded and all registry and list changes run on the object's
    // thread. "now" is taken before queueing, so time spent waiting in the pool does not change
    // the stored time.
    const bool queued = decodePool_.trySubmit([this, record, now] {
        UdpDataResult result = DecodeUdpData(record, now);
        if (result.kind == UdpDataResult::Kind::Dropped)
            result.record = record;  // for the drop's log line
        QMetaObject::invokeMethod(
            this, [this, result] { OnDecoded(result); }, Qt::QueuedConnection);
    });
    if (!queued) {
        // Lines logged while the mark is in scope are flagged as simulated when the record is.
        SimulatedTraffic mark(record.Simulation);
        Drops.drop(QStringLiteral("Warteschlange voll"), record.ClientIP);
    }
    return queued;
}

void TFormUDP::OnDecoded(const UdpDataResult& result)
{
    TOrderClass record = result.record;
    SimulatedTraffic mark(record.Simulation);
    // When the registry is full, only known units get through; a new works number is dropped
    // before it could add a row.
    if (result.kind != UdpDataResult::Kind::Dropped && host_.ListViewKordal().count() >= MaxKordalUnits &&
        host_.ListViewKordal().findCaption(record.DispenserNummer) < 0) {
        Drops.drop(QStringLiteral("Geräteliste voll"),
                   record.ClientIP + QStringLiteral(" Werknummer=") + record.DispenserNummer.left(40));
        return;
    }
    switch (result.kind) {
    case UdpDataResult::Kind::Dropped:
        Drops.drop(DvxngErrorText(result.error), record.ClientIP + QStringLiteral(" Daten=") + record.Daten.left(80));
        return;
    case UdpDataResult::Kind::Announcement:
        AddKordalData(record);
        Dump(QString(), record);
        Explore(record.Daten, true);
        // The message 1 answer goes out only when the record has a server IP. Order and position
        // are cleared so the answer line carries none.
        if (!record.ServerIP.isEmpty()) {
            record.Telegramm = 1;
            record.Freigabe = 0;
            record.DispenserPosition = QStringLiteral("0");
            record.Auftragsnummer.clear();
            SendTCP(record);
        }
        return;
    case UdpDataResult::Kind::RequestOrData: {
        record.BedienerName = host_.GetUsername(record.BedienerNummer);
        // Message 3 brings its product; message 2 takes the unit's quality.
        const QString product = record.Quality;
        AddKordalGetData(record);
        if (record.Telegramm == 3)
            record.Quality = product;
        Dump(QString(), record);
        Explore(record.Daten, true);
        GetOrderDataFromThread(record);
        return;
    }
    }
}

// ---- Registry -----------------------------------------------------------------------------------

void TFormUDP::AddKordalData(TOrderClass record)
{
    Dump(QStringLiteral("AddKordalData"), record);
    ListView& registry = host_.ListViewKordal();
    // A known unit keeps its ID and quality; only a new unit gets a row, which is then selected.
    const int row = registry.findCaption(record.DispenserNummer);
    if (row >= 0)
        UpdateKordalAnnouncement(registry, row, record);
    else
        registry.setSelectedRow(AddKordalUnit(registry, record));
    ScheduleStateSave();
}

void TFormUDP::ScheduleStateSave()
{
    // Starting only when idle means a burst of changes is saved once, StateSaveDelayMs after the
    // first change, not after the last.
    if (!stateSave_.isActive())
        stateSave_.start();
}

void TFormUDP::AddKordalGetData(TOrderClass& record)
{
    Dump(QStringLiteral("AddKordalGetData"), record);
    ListView& registry = host_.ListViewKordal();
    const int row = registry.findCaption(record.DispenserNummer);
    // For a known unit, Quality comes from the registry and IP and time are refreshed with the
    // gateway's clock. No save is scheduled for these changes.
    if (row >= 0) {
        record.Quality = registry.item(row).subItem(KordalColumn::QUALITY);
        registry.setSubItem(row, KordalColumn::IP, record.ClientIP);
        registry.setSubItem(row, KordalColumn::DATE_TIME, Clock::now().toString(RegistryTimeFormat));
        return;
    }
    // An unknown unit is added with the default quality, and a save is scheduled.
    AddKordalUnit(registry, record);
    record.Quality = QString::fromLatin1(KordalDefaultQuality);
    ScheduleStateSave();
}

void TFormUDP::AddKordalQuality(const TOrderClass& record)
{
    ListView& registry = host_.ListViewKordal();
    const int row = registry.findCaption(record.DispenserNummer);
    // An unknown unit is left out; nothing is added and no save is scheduled.
    if (row >= 0)
        registry.setSubItem(row, KordalColumn::QUALITY, record.Quality);
    Dump(QStringLiteral("AddKordalQuality"), record);
}

bool TFormUDP::DeleteKordalUnit(int row)
{
    ListView& registry = host_.ListViewKordal();
    if (row < 0 || row >= registry.count())
        return false;
    const QString works = registry.item(row).caption();
    // The question blocks until answered; only Yes removes the row.
    const int answer = Dialogs::messageBox(QStringLiteral("Kordal \"") + works + QStringLiteral("\" löschen ?"),
                                           QStringLiteral("Korvel RVL 5.0.31"), DlgYes | DlgNo, DialogIcon::Question);
    if (answer != DlgYes)
        return false;
    WriteLog(QStringLiteral("DeleteKordalUnit:KordalData löschen. ID:") + works);
    registry.remove(row);
    // The deletion is saved at once. The method still returns true when that save fails, after
    // logging the path.
    if (!SaveStateToFile())
        WriteLog(QStringLiteral("DeleteKordalError:") + StateFilePath());
    return true;
}

bool TFormUDP::SaveKordalQuality(int row, const QString& quality)
{
    ListView& registry = host_.ListViewKordal();
    // An empty quality or a row out of range changes nothing and returns false.
    if (row < 0 || row >= registry.count() || quality.isEmpty())
        return false;
    registry.setSubItem(row, KordalColumn::QUALITY, quality);
    return SaveStateToFile();
}

QString TFormUDP::StateFilePath() const
{
    // The folder and the name are joined as they are, so stateFolder_ must end with a separator.
    return stateFolder_ + QString::fromLatin1(KordalStateFileName);
}

bool TFormUDP::SaveStateToFile()
{
    // Stopping the debounce first keeps a pending timed save from writing again right after this
    // one.
    stateSave_.stop();
    if (stateFolder_.isEmpty())
        return false;
    WriteLog(QStringLiteral("SaveStateToFile:") + StateFilePath());
    QString error;
    if (!SaveKordalRegistry(host_.ListViewKordal(), StateFilePath(), &error)) {
        WriteLog(QStringLiteral("SaveStateToFile:Fehler:") + error);
        return false;
    }
    return true;
}

bool TFormUDP::LoadStateFromFile()
{
    QString error;
    // On failure the registry keeps its rows, because LoadKordalRegistry clears them only after a
    // full parse.
    if (!LoadKordalRegistry(host_.ListViewKordal(), StateFilePath(), &error)) {
        WriteLog(QStringLiteral("LoadStateToFile:Fehler:") + error);
        return false;
    }
    return true;
}

// ---- Requests and data ----------------------------------------------------------------------------

void TFormUDP::GetOrderDataFromThread(TOrderClass record)
{
    record.Job = QStringLiteral("GetOrderDataFromThread");
    Dump(QString(), record);
    // Except for message 2, the record's quality is stored in the registry first. AddKordalGetData
    // then reads it back, so for message 2 the registry's quality is used.
    if (record.Telegramm != 2)
        AddKordalQuality(record);
    AddKordalGetData(record);
    // Status "0" is a request and "1" is dispensing data. Any other status only refreshes the
    // registry.
    if (record.Status == QLatin1String("0"))
        Freigabeanforderung(record);
    else if (record.Status == QLatin1String("1"))
        AbgabedatenSicherung(record);
}

void TFormUDP::Freigabeanforderung(TOrderClass record)
{
    record.Job = QStringLiteral("Freigabeanforderung");
    // Ordercheck 1 releases every request, 2 refuses every request, and any other value asks the
    // order heart. A release enters the order into the list; a refusal removes its last row.
    switch (host_.Ordercheck()) {
    case 1:
        Dump(QStringLiteral("alle Abgaben erlauben"), record);
        record.Freigabe = DvxngCode::Released;
        record.FreigabeStatus = QStringLiteral("freigegeben");
        AUFTRAGSFREIGABE(record);
        ListViewKordalOrderEintragen(host_.ListViewKordalOrder(), record, Clock::now());
        return;
    case 2:
        Dump(QStringLiteral("alle Abgaben ablehnen"), record);
        record.Freigabe = DvxngCode::Refused;
        record.FreigabeStatus = QStringLiteral("ablehnen");
        record.FreigabeGrund = RefusalPrefix(record) + QStringLiteral("All orders refused");
        host_.RecordRefusal(record);
        AUFTRAGSFREIGABE(record);
        ListViewKordalOrderDelete(record);
        return;
    default:
        Dump(QStringLiteral("Auftragsdaten über RVL prüfen"), record);
        record.Abgabestatus = 0;
        DVXair_Protokoll(record);
        ListViewKordalOrderEintragen(host_.ListViewKordalOrder(), record, Clock::now());
        return;
    }
}

void TFormUDP::StatusLine(const QString& line)
{
    if (host_.DEBUG())
        host_.STATUSAUSGABE(line);
    if (host_.bSaveLOG())
        host_.SaveLokalData(line);
}

QString TFormUDP::RefusalPrefix(const TOrderClass& record)
{
    // The address character is shown only above 32, a printable non-blank. Works number "1234"
    // with address 'B' gives "ADR [1234][B] = ", and with address 0 it gives "ADR [1234][] = ".
    return QStringLiteral("ADR [") + record.DispenserNummer + QStringLiteral("][") +
           (static_cast<unsigned char>(record.DispenserAdresse) > 32 ? QString(QLatin1Char(record.DispenserAdresse))
                                                                     : QString()) +
           QStringLiteral("] = ");
}

void TFormUDP::DVXair_Protokoll(TOrderClass record)
{
    record.Job = QStringLiteral("DVXair_Protokoll");
    record.KOMM = QStringLiteral("UDP");
    Dump(QString(), record);
    const QString adr = RefusalPrefix(record);
    // This order number gets only a status line: no answer and no query to the order heart.
    if (record.Auftragsnummer == NoOrder) {
        WriteLog(QStringLiteral("DVXair_Protokoll:Auftragsnummer=0000"));
        StatusLine(adr + QStringLiteral("RVL Network request"));
        return;
    }
    WriteLog(QStringLiteral("DVXair_Protokoll:Abgabestatus=0:Freigabeanforderung..."));
    // Without the RVL network, the unit gets a refusal as message 9 at once and the refusal is
    // recorded.
    if (!host_.RVLNETWORKCONNECTION()) {
        StatusLine(adr + QStringLiteral("No RVL network connection"));
        record.FreigabeGrund = adr + QStringLiteral("No RVL network connection");
        host_.RecordRefusal(record);
        record.Telegramm = 9;
        record.Freigabe = DvxngCode::Refused;
        record.Debug = host_.DEBUG();
        SendTCP(record);
        return;
    }
    WriteLog(QStringLiteral("DVXair_Protokoll:RVLNETWORKCONNECTION aktiv"));
    // A position of 0 shows as "none" and reaches the order heart as an empty position.
    const bool noPosition = record.DispenserPosition.toInt() == 0;
    const QString positionText = noPosition ? QStringLiteral("none") : record.DispenserPosition;
    QString order = record.Auftragsnummer;
    // Leading zeros are stripped only for the status line: "00000012345" shows as "12345", while
    // the heart gets the full number.
    while (order.startsWith(QLatin1Char('0')))
        order.remove(0, 1);
    StatusLine(adr + QStringLiteral("Order request: ") + order + QStringLiteral(" / Position: ") + positionText +
               QStringLiteral(" / Quality[") + record.Quality + QStringLiteral("] / ") +
               formatLitres(record.AbgabeMenge, 3) + QStringLiteral(" ltr"));
    heart_.AUFTRAGSABFRAGE(record.Auftragsnummer, record.AbgabeMenge, record.DispenserNummer, record.DispenserPoint,
                           record.Quality, record.BedienerName, noPosition ? QString() : record.DispenserPosition,
                           QStringLiteral("UDP"), record);
}

void TFormUDP::AUFTRAGSFREIGABE(TOrderClass record)
{
    record.Job = QStringLiteral("AUFTRAGSFREIGABE:UDP");
    const ListView& registry = host_.ListViewKordal();
    const int row = registry.findCaption(record.DispenserNummer);
    // The answer goes to the unit's last IP in the registry. An unknown unit gets an empty
    // address, which SendTCPLine refuses with its address error.
    record.ClientIP = row >= 0 ? registry.item(row).subItem(KordalColumn::IP) : QString();
    const QString details = QStringLiteral("DispenserNummer=") + record.DispenserNummer + QStringLiteral(" ServerIP=") +
                            record.ServerIP + QStringLiteral(" ClientIP=") + record.ClientIP +
                            QStringLiteral(" Auftragsnummer=") + record.Auftragsnummer + QStringLiteral(" Position=") +
                            record.DispenserPosition + QStringLiteral(" Freigabe=") + QString::number(record.Freigabe) +
                            QLatin1Char('/') + record.FreigabeStatus;
    Explore(details);
    host_.RichEditAddRxStringCR(details);
    record.Telegramm = 9;
    record.Debug = host_.DEBUG();
    Dump(QString(), record);
    SendTCP(record);
}

void TFormUDP::ListViewKordalOrderDelete(TOrderClass record)
{
    record.Job = QStringLiteral("ListViewKordalOrderDelete");
    Dump(QString(), record);
    if (korvel::ListViewKordalOrderDelete(host_.ListViewKordalOrder(), record.Auftragsnummer))
        WriteLog(QStringLiteral("ListViewKordalOrderDelete:ok"));
}

void TFormUDP::AbgabedatenSicherung(TOrderClass record)
{
    record.Job = QStringLiteral("AbgabedatenSicherung");
    record.QualityName = host_.SQL_Qualityname(record.Quality);
    Dump(QString(), record);
    // The order row is marked finished before any check, so a repeat or a quantity below 0.5
    // litres also marks it.
    KordalSetFinished(host_.ListViewKordalOrder(), record.DispenserNummer, record.Auftragsnummer, Clock::now());

    const DispensingIdentity identity = DispensingIdentity::of(record);
    const auto pending = pendingStores_.find(identity.key());
    // Duplicates are decided by DispensingIdentity's key. A store still in progress queues the
    // repeat's acknowledgement; an already stored dispensing is acknowledged at once; a new one is
    // reported; and one below 0.5 litres (499 ml gives 0.499) is only logged and never
    // acknowledged.
    if (pending != pendingStores_.end()) {
        // The unit repeated before the first report was stored: it waits for that store.
        WriteLog(QStringLiteral("AbgabedatenSicherung:Wiederholung, Speicherung läuft:Auftragsnummer=") +
                 record.Auftragsnummer);
        pending->acknowledgements.push_back(record);
    } else if (host_.DispensingStored(identity)) {
        WriteLog(QStringLiteral("AbgabedatenSicherung:schon gespeichert:Auftragsnummer=") + record.Auftragsnummer);
        Acknowledge(record);
    } else if (record.AbgabeMenge >= 0.5) {
        ReportDispensing(record);
    } else {
        WriteLog(QStringLiteral("AbgabedatenSicherung:Menge<500ml"));
    }
    host_.DatenAktualisieren();
}

void TFormUDP::ReportDispensing(const TOrderClass& record)
{
    const QString key = DispensingIdentity::of(record).key();
    // The entry is created before the call because the heart's callback finds it by key.
    // Acknowledgements wait until both the call has returned and the store is confirmed, whichever
    // comes last.
    PendingStore& store = pendingStores_[key];
    store.acknowledgements.push_back(record);
    store.startedMs = monotonicMs();
    QPointer<TFormUDP> self(this);
    const QString position = heart_.RVL_ORDER_MESSAGE(
        record.DispenserNummer, record.DispenserPoint, QStringLiteral("3"), record.AbgabeMenge, record.Auftragsnummer,
        record.BedienerNummer, record.Datum, record.Zeit, record, [self, key] {
            // The QPointer lets a confirmation that arrives after the form is gone do nothing.
            if (!self)
                return;
            const auto it = self->pendingStores_.find(key);
            if (it == self->pendingStores_.end())
                return;
            it->stored = true;
            self->StoreResolved(key);
        });
    StatusLine(QStringLiteral("ADR [") + record.DispenserNummer + QStringLiteral("][") + record.DispenserPoint +
               QStringLiteral("] = Order finished: ") + formatLitres(record.AbgabeMenge, 2) + QStringLiteral(" ltr"));
    // The entry is looked up again instead of holding a reference across the call, because the map
    // may change meanwhile.
    const auto it = pendingStores_.find(key);
    if (it == pendingStores_.end())
        return;
    it->returned = true;
    // A position of "0000" means the order was not active: StoreResolved then sends no
    // acknowledgement.
    it->found = position != QLatin1String("0000");
    StoreResolved(key);
}

void TFormUDP::StoreResolved(const QString& key)
{
    const auto it = pendingStores_.find(key);
    // Nothing happens until both flags are set, so the callback and the return may come in either
    // order.
    if (it == pendingStores_.end() || !it->returned || !it->stored)
        return;
    // The entry is moved out and erased before any acknowledgement, so a repeat arriving during
    // these sends starts a fresh check.
    const PendingStore store = std::move(*it);
    pendingStores_.erase(it);
    // Runs when the store is confirmed, outside the simulator's call: mark its lines here.
    SimulatedTraffic mark(!store.acknowledgements.empty() && store.acknowledgements.front().Simulation);
    if (!store.found) {
        WriteLog(QStringLiteral("AbgabedatenSicherung:Auftrag nicht aktiv, keine Quittung"));
        return;
    }
    // Every queued acknowledgement goes out, the first report's and each repeat's.
    for (const TOrderClass& record : store.acknowledgements)
        Acknowledge(record);
}

void TFormUDP::Acknowledge(TOrderClass record)
{
    // A record without a client IP gets no answer.
    if (record.ClientIP.isEmpty())
        return;
    record.Telegramm = 9;
    record.Freigabe = DvxngCode::DataSaved;
    record.FreigabeGrund = QStringLiteral("Abgabedaten empfangen und gesichert");
    record.Debug = host_.DEBUG();
    Dump(QStringLiteral("->SendTCP:Telegramm=9"), record);
    SendTCP(record);
}

void TFormUDP::DropStaleStores()
{
    const qint64 now = monotonicMs();
    for (auto it = pendingStores_.begin(); it != pendingStores_.end();) {
        // An entry older than five minutes is dropped without any acknowledgement. A confirmation
        // arriving later finds no entry and does nothing.
        if (now - it->startedMs > StaleStoreMs) {
            WriteLog(QStringLiteral("AbgabedatenSicherung:keine Bestätigung der Speicherung:") + it.key());
            it = pendingStores_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Answers --------------------------------------------------------------------------------------

QString TFormUDP::AnswerLine(const TOrderClass& r) const
{
    // Only messages 1 and 9 have an answer line; any other number gives an empty string.
    if (r.Telegramm == 1)
        return BuildAnswerType1(r.ServerIP, r.DispenserNummer, Clock::now());
    if (r.Telegramm == 9)
        return BuildAnswerType9(r.ServerIP, r.DispenserNummer, r.Freigabe, r.Auftragsnummer, r.DispenserPosition);
    return QString();
}

void TFormUDP::SendTCP(TOrderClass record)
{
    record.Job = QStringLiteral("SendTCP.DataToSend");
    if (!record.Auftragsnummer.isEmpty())
        WriteLog(record.Job + QStringLiteral(":Auftragsnummer=") + record.Auftragsnummer);
    const QString line = AnswerLine(record);
    // The line is built and logged on the object's thread; only the blocking send runs on the
    // answer pool.
    host_.JYX_DatenVonPCEmpfangen(line);
    // The worker's outcome is posted queued, so AnswerFinished runs on the object's thread. When
    // the pool cannot take the task, the answer is not sent and only a drop is logged.
    const bool queued = answerPool_.trySubmit([this, record, line] {
        const SendTcpOutcome outcome = answerSender_(record.ClientIP, record.ClientPort, line);
        QMetaObject::invokeMethod(
            this,
            [this, record, line, outcome] {
                AnswerFinished(record, line, outcome.connected, outcome.written, outcome.error);
            },
            Qt::QueuedConnection);
    });
    if (!queued)
        Drops.drop(QStringLiteral("Antworten voll"),
                   record.ClientIP + QStringLiteral(" Auftragsnummer=") + record.Auftragsnummer);
}

void TFormUDP::AnswerFinished(const TOrderClass& sent, const QString& line, bool connected, bool written,
                              const QString& error)
{
    TOrderClass record = sent;
    SimulatedTraffic mark(record.Simulation);
    // A failed connect is logged with the socket error, and AnswerDone reports false.
    if (!connected) {
        WriteLog(QStringLiteral("SendTCP.Execute.Exception:Auftragsnummer=") + record.Auftragsnummer +
                 QStringLiteral(" ") + error);
        emit AnswerDone(line, false);
        return;
    }
    if (record.Debug)
        WriteLog(QStringLiteral("SendTCP.MyOnStatus=Connected:Auftragsnummer=") + record.Auftragsnummer);
    // A connected but unwritten line is dumped as an exception and reported through AnswerDone as
    // false; only a written line reaches the rich edit.
    record.Job = written ? QStringLiteral("SendTCP.MyTCPClientConnected:Senden")
                         : QStringLiteral("SendTCP.MyTCPClientConnected:Exception");
    Dump(QString(), record);
    if (written)
        host_.RichEditAddRxStringCR(line);
    if (record.Debug)
        Explore(line + QStringLiteral(" -> ") + record.FreigabeGrund);
    emit AnswerDone(line, written);
}

// ---- Expiry and outputs -------------------------------------------------------------------------

void TFormUDP::TimerDeleteKordalRequestTimer()
{
    // Each tick expires list rows by their age and status. The order label is cleared only when
    // something actually expired. Stale stores are dropped, and then the drop log is flushed.
    const QStringList expired = DeleteExpiredKordalOrders(host_.ListViewKordalOrder(), Clock::now());
    for (const QString& order : expired)
        WriteLog(QStringLiteral("TimerDeleteKordalRequest:abgelaufen:Auftrag=") + order);
    if (!expired.isEmpty())
        host_.ClearWlanOrderLabel();
    DropStaleStores();
    Drops.flush();
}

void TFormUDP::WriteLog(const QString& line)
{
    host_.WriteLog(line);
}

void TFormUDP::Dump(const QString& label, const TOrderClass& record)
{
    // The record is written with the default QLocale.
    host_.WriteLog(OrderRecordLogText(label, record, QLocale()));
}

void TFormUDP::Explore(const QString& text, bool separator)
{
    // The explorer ignores the line while its window is hidden.
    Explorer->addLine(text, Clock::now(), separator);
}

}  // namespace korvel
