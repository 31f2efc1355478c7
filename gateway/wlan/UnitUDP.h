#pragma once
// TFormUDP: the gateway's side of the WLAN meter link.
//
// Road of one datagram:
//   readyRead (main thread) --> IdUDPServerUDPRead: every pending datagram; own address,
//       oversize and non-DVXNG datagrams dropped and counted before any worker sees them
//   --> decode pool (BoundedPool; full: dropped and counted) --> DecodeUdpData (pure)
//   --> queued back to the main thread: OnDecoded
//         message 1      --> AddKordalData, type-1 answer
//         message 2 / 3  --> AddKordalGetData, GetOrderDataFromThread
//                              status 0: Freigabeanforderung (by "Ordercheck")
//                              status 1: AbgabedatenSicherung
//   answers (SendTCP) --> answer pool (BoundedPool; full: dropped and counted)
//       --> SendTCPLine on a worker --> outcome logged on the main thread
//
// Registry, order list, logs and the order heart are touched on the main thread only.
//
// Dispensing data and their acknowledgement (code 3), per identity (wlan/DispensingIdentity.h):
//   in the database already (DispensingStored) ---------------> acknowledged at once
//   new, >= 0.5 l --ReportDispensing--> pending     (RVL_ORDER_MESSAGE called once)
//   pending --the same data again (AbgabedatenSicherung)--> pending, one more waiting
//   pending --stored and returned (StoreResolved)--> acknowledged when the order was among
//                                                    the active ones; gone
//   pending --never stored within 5 min (DropStaleStores)--> gone, logged
//   new, < 0.5 l --------------------------------------------> neither reported nor acknowledged
// So a unit is told "saved" only for a durable row, and a repeat is never reported twice.

#include "order/FrmMainPorts.h"
#include "order/OrderHeartPort.h"
#include "platform/Controls.h"
#include "platform/Timer.h"
#include "wlan/BoundedPool.h"
#include "wlan/DropCounter.h"
#include "wlan/NetworkExplorer.h"
#include "wlan/SendTCP.h"
#include "wlan/UdpData.h"
#include "wlan/WlanHost.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class QUdpSocket;

namespace korvel {

class TFormUDP : public QObject, public IWlanLink {
    Q_OBJECT
public:
    static constexpr quint16 DefaultUdpPort = 64936;
    // Decoding is quick: two threads keep up with any real site.
    static constexpr int DecodeThreads = 2;
    static constexpr int DecodeQueue = 256;
    // Answers wait for a unit's connect: a few threads so one dead unit does not hold up
    // the others.
    static constexpr int AnswerThreads = 4;
    static constexpr int AnswerQueue = 128;
    // A workshop has a handful of units; forged announcements must not grow the registry
    // (and "Kordal.stm") without end.
    static constexpr int MaxKordalUnits = 999;

    TFormUDP(IWlanHost& host, IOrderHeart& heart, QObject* parent = nullptr);
    ~TFormUDP() override;

    // Folder of "Kordal.stm" (the settings folder, with trailing separator).
    void SetStateFolder(const QString& folder) { stateFolder_ = folder; }
    // The gateway's own address (own datagrams are ignored; units are told this address).
    void SetSelfIP(const QString& ip);
    QString SelfIP() const { return FSelfIP; }

    // ---- IWlanLink ------------------------------------------------------------------------
    void AUFTRAGSFREIGABE(TOrderClass record) override;
    void ListViewKordalOrderDelete(TOrderClass record) override;
    QString GetFServerIP() const override { return FServerIP; }
    quint16 GetFServerPort() const override { return FDefaultPort; }
    void LoadWLANini() override;
    void HideWlanForm() override { Explorer->setVisible(false); }

    // Switches the UDP server and the expiry timer; false when the port could not be bound.
    bool UDPAktivieren(bool Checked);
    bool Active() const;
    void SetDefaultPort(quint16 port) { FDefaultPort = port; }
    // Closing: no new datagrams, running workers finish, registry written.
    void FormDestroy();
    // What an answer worker runs (SendTCPLine); tests record the lines instead. Set before
    // the first answer; called on answer workers.
    using AnswerSender = std::function<SendTcpOutcome(const QString& host, const QString& port, const QString& line)>;
    void SetAnswerSender(AnswerSender sender) { answerSender_ = std::move(sender); }

    NetworkExplorer* const Explorer;
    Timer TimerDeleteKordalRequest;
    void TimerDeleteKordalRequestTimer();

    // ---- Main-thread steps (public: tests drive them as the socket and workers would) -----
    void IdUDPServerUDPRead();
    void ReceiveDatagram(const QByteArray& bytes, const QHostAddress& sender, quint16 senderPort);
    // TUdpData: decodes the record's Daten on a worker, then OnDecoded. Also the entry of
    // the controller simulator (record.Simulation set). False when the queue is full.
    bool StartUdpData(const TOrderClass& record);
    void OnDecoded(const UdpDataResult& result);
    void AddKordalData(TOrderClass record);
    // Messages 2 and 3: the unit's quality into the record; unknown units are added.
    void AddKordalGetData(TOrderClass& record);
    void GetOrderDataFromThread(TOrderClass record);
    void Freigabeanforderung(TOrderClass record);
    void DVXair_Protokoll(TOrderClass record);
    // "ADR [unit][point] = ", the start of the link's reason texts.
    static QString RefusalPrefix(const TOrderClass& record);
    void AbgabedatenSicherung(TOrderClass record);
    // TSendTCP: the record's answer line on an answer worker.
    void SendTCP(TOrderClass record);

    // Unit maintenance from the WLAN tab. Deleting asks first; both write "Kordal.stm".
    bool DeleteKordalUnit(int row);
    bool SaveKordalQuality(int row, const QString& quality);

    bool SaveStateToFile();
    // After an announcement: written within StateSaveDelayMs, so a flood of announcements
    // costs one write per delay, not one disk flush each on the main thread.
    void ScheduleStateSave();
    static constexpr int StateSaveDelayMs = 500;
    bool LoadStateFromFile();
    QString StateFilePath() const;

    DropCounter Drops;
    int PendingStores() const { return static_cast<int>(pendingStores_.size()); }
    int PendingAnswers() const { return answerPool_.pending(); }
    int PendingDecodes() const { return decodePool_.pending(); }

signals:
    // The UDP server was switched (on: bound and receiving).
    void LinkSwitched(bool on);
    // LoadWLANini is done: the tab shows the settings.
    void Loaded();
    // An answer worker finished (tests and the explorer wait for it).
    void AnswerDone(const QString& line, bool written);

private:
    struct PendingStore {
        std::vector<TOrderClass> acknowledgements;
        bool returned = false;
        bool found = false;
        bool stored = false;
        qint64 startedMs = 0;
    };

    void WriteLog(const QString& line);
    void Dump(const QString& label, const TOrderClass& record);
    void Explore(const QString& text, bool separator = false);
    void StatusLine(const QString& line);
    void Acknowledge(TOrderClass record);
    void ReportDispensing(const TOrderClass& record);
    void StoreResolved(const QString& key);
    void DropStaleStores();
    void AnswerFinished(const TOrderClass& record, const QString& line, bool connected, bool written,
                        const QString& error);
    void AddKordalQuality(const TOrderClass& record);
    QString AnswerLine(const TOrderClass& record) const;

    IWlanHost& host_;
    IOrderHeart& heart_;
    QUdpSocket* socket_ = nullptr;
    BoundedPool decodePool_{DecodeThreads, DecodeQueue};
    BoundedPool answerPool_{AnswerThreads, AnswerQueue};
    QString stateFolder_;
    QString FSelfIP;
    QHostAddress selfAddress_;
    QString FServerIP;
    quint16 FDefaultPort = DefaultUdpPort;
    QHash<QString, PendingStore> pendingStores_;
    QTimer stateSave_;
    AnswerSender answerSender_;
};

// The PC's address as the units should reach it: the first IPv4 address of an interface
// that is up, running and not loopback; "127.0.0.1" when there is none.
QString LocalIPv4Address();

}  // namespace korvel
