/*
 * Runs the connection test. NetworkProbe and DvxProbe each walk their link's layers asynchronously
 * on the event loop and hand one LinkResult to ConnectionCheck::linkDone, while the WLAN result is
 * settled synchronously inside start. Each probe appends one LayerResult per layer it reaches and
 * ends at its first failure, always delivering its result through a zero-time single shot rather
 * than from inside a callback. linkDone counts the two probes down and, once both have reported,
 * deletes them from the event loop and emits finished. DescribeReport turns the finished report
 * into text lines, using language-file numbers with English fallbacks.
 */
#include "check/ConnectionCheck.h"

#include "netclient/QovSimpleService3.h"
#include "platform/IniFile.h"
#include "serial/DvxPacketAssembler.h"
#include "serial/DvxTelegram.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace korvel::check {

namespace {

// The manager's discovery and link port.
constexpr quint16 kManagerPort = 23232;
// The check's own order service: a device id of its own, so the manager never mixes it up
// with the gateway's order service "PLAX_00000".
const QString kCheckDeviceId = QStringLiteral("PLAXK00000");
// After the login record went out, the manager has this long to refuse it (close the link).
constexpr int kLoginGraceMs = 300;
// Interval of the login watch in NetworkProbe; kLoginGraceMs / kStepTickMs gives the grace as a
// tick count, 300 / 100 = 3 ticks.
constexpr int kStepTickMs = 100;

// One row per layer: its language-file text number and the English fallback name; the failure hint
// for that layer sits at number + 1.
struct LayerTexts {
    Layer layer;
    int number;
    const char* name;
};

constexpr LayerTexts kLayerTexts[] = {
    {Layer::LanInterface, 1210, "LAN interface up"},
    {Layer::Discovery, 1220, "network manager found"},
    {Layer::TcpConnect, 1230, "TCP connect"},
    {Layer::Login, 1240, "login accepted"},
    {Layer::Query, 1250, "query answered"},
    {Layer::PortOpens, 1260, "port opens"},
    {Layer::ControllerAnswers, 1270, "a controller answers"},
    {Layer::UdpBound, 1280, "UDP port bound"},
};

// A port number names a Windows COM port; elsewhere the setting is the device path.
QString DeviceName(const QString& port)
{
    // A setting that parses as an integer is a COM port number: "3" becomes "COM3", while
    // "/dev/ttyUSB0" is passed on unchanged.
    bool number = false;
    port.toInt(&number);
    return number ? QStringLiteral("COM") + port : port;
}

}  // namespace

// Linear search of kLayerTexts; a layer without a row yields 0.
int LayerTextNumber(Layer layer)
{
    for (const LayerTexts& t : kLayerTexts)
        if (t.layer == layer)
            return t.number;
    return 0;
}

const char* LayerName(Layer layer)
{
    for (const LayerTexts& t : kLayerTexts)
        if (t.layer == layer)
            return t.name;
    return "";
}

int LinkTextNumber(Link link)
{
    // The switch covers every enumerator; the trailing returns below are reached only by a value
    // outside the enum.
    switch (link) {
    case Link::Network:
        return 1200;
    case Link::DvxLine:
        return 1202;
    case Link::Wlan:
        return 1204;
    }
    return 0;
}

const char* LinkName(Link link)
{
    switch (link) {
    case Link::Network:
        return "workshop network";
    case Link::DvxLine:
        return "DVX line";
    case Link::Wlan:
        return "WLAN";
    }
    return "";
}

// A link with no layers at all, such as one that is not set up, counts as ok.
bool LinkResult::ok() const
{
    return failure() == nullptr;
}

const LayerResult* LinkResult::failure() const
{
    // Layers are stored in the order they were reached, so this returns the earliest failure.
    for (const LayerResult& r : layers)
        if (!r.ok)
            return &r;
    return nullptr;
}

bool CheckReport::ok() const
{
    // An empty link list also counts as ok, since all_of is true on an empty range.
    return std::all_of(links.begin(), links.end(), [](const LinkResult& l) { return l.ok(); });
}

const LinkResult* CheckReport::link(Link which) const
{
    for (const LinkResult& l : links)
        if (l.link == which)
            return &l;
    return nullptr;
}

// Keys absent from the file keep the defaults from the header (order key, location, baud, UDP
// port); the manager address and DVX port default to empty, which selects discovery and marks the
// DVX line as not set up.
CheckConfig CheckConfig::FromSettings(const QString& settingsFile)
{
    CheckConfig config;
    IniFile ini(settingsFile);
    ini.load();
    config.managerAddress = ini.readString(QStringLiteral("RVL"), QStringLiteral("Address")).trimmed();
    config.orderKey = ini.readString(QStringLiteral("RVL"), QStringLiteral("OrderKey"), config.orderKey);
    config.deviceLocation = ini.readString(QStringLiteral("DLOC"), QStringLiteral("DLOC"), config.deviceLocation);
    config.dvxPort = ini.readString(QStringLiteral("POLLING"), QStringLiteral("COM")).trimmed();
    config.baud = ini.readInteger(QStringLiteral("POLLING"), QStringLiteral("Baudrate"), config.baud);
    // Each key in ONLINE is a controller address. A key is kept only if it is numeric, lies in
    // 1..kMaxAddress and has a state of 0..3. A missing state reads as 9, which is outside that
    // range. Example: "5=2" adds 5, while "5=7" and "x=1" are dropped.
    for (const QString& key : ini.keys(QStringLiteral("ONLINE"))) {
        bool number = false;
        const int address = key.toInt(&number);
        const int state = ini.readInteger(QStringLiteral("ONLINE"), key, 9);
        if (number && address >= 1 && address <= dvx::kMaxAddress && state >= 0 && state <= 3)
            config.knownControllers << address;
    }
    // A UDP value outside 1..65535 leaves the default port in place.
    const int udp = ini.readInteger(QStringLiteral("NETWORK"), QStringLiteral("UDP"), config.udpPort);
    if (udp > 0 && udp <= 65535)
        config.udpPort = static_cast<quint16>(udp);
    return config;
}

// ---- Network -----------------------------------------------------------------------------

class ConnectionCheck::NetworkProbe : public QObject {
public:
    // timeout_ is single-shot and armTimeout swaps its handler for each step; tick_ repeats every
    // kStepTickMs and only watches the login.
    NetworkProbe(const CheckConfig& config, std::function<void(LinkResult)> done)
        : config_(config)
        , done_(std::move(done))
    {
        result_.link = Link::Network;
        timeout_.setSingleShot(true);
        tick_.setInterval(kStepTickMs);
        QObject::connect(&tick_, &QTimer::timeout, this, [this] { onTick(); });
    }
    // Ends the service, so a probe destroyed in the middle of a run still logs out and stops its
    // library callbacks.
    ~NetworkProbe() override { endService(); }

    // With a fixed manager address, Discovery passes without sending any request and the probe
    // goes straight to the TCP step.
    void start()
    {
        if (!checkInterface())
            return;
        if (!config_.managerAddress.isEmpty()) {
            address_ = config_.managerAddress;
            pass(Layer::Discovery, QStringLiteral("fixed address ") + address_);
            connectTcp();
        } else {
            discover();
        }
    }

private:
    // The discovery hook of the protocol library: "a.b.c.d[:port]" keeps it on loopback.
    struct Target {
        QHostAddress address{QHostAddress::Broadcast};
        quint16 port = kManagerPort;
        bool loopbackOnly = false;
    };
    static Target DiscoveryTarget()
    {
        Target target;
        const QString value = qEnvironmentVariable("QOVBROADCAST").trimmed();
        if (value.isEmpty())
            return target;
        target.loopbackOnly = true;
        target.address = QHostAddress::LocalHost;
        const QStringList parts = value.split(QLatin1Char(':'));
        QHostAddress address;
        // A lone address needs no port, so the port counts as valid; three or more parts fail the
        // size test below and keep localhost.
        bool portOk = parts.size() == 1;
        int port = kManagerPort;
        if (parts.size() == 2)
            port = parts[1].toInt(&portOk);
        if (parts.size() <= 2 && address.setAddress(parts[0]) && address.protocol() == QAbstractSocket::IPv4Protocol &&
            portOk && port > 0 && port <= 65535) {
            target.address = address;
            target.port = static_cast<quint16>(port);
        }
        return target;
    }

    // The interfaces that count depend on the target. A fixed address counts as loopback if it is
    // one; for discovery, the environment pin decides. An interface passes when it is up, running,
    // of the matching loopback kind and has at least one IPv4 address; the names of all passing
    // interfaces become the detail.
    bool checkInterface()
    {
        QHostAddress fixed;
        const bool loopback = config_.managerAddress.isEmpty()
                                  ? DiscoveryTarget().loopbackOnly
                                  : fixed.setAddress(config_.managerAddress) && fixed.isLoopback();
        QStringList up;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const auto flags = i.flags();
            if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
                continue;
            // Keeps a real LAN from passing a loopback-only test, and loopback from passing a real
            // one.
            if (bool(flags & QNetworkInterface::IsLoopBack) != loopback)
                continue;
            const auto entries = i.addressEntries();
            if (std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry& e) {
                    return e.ip().protocol() == QAbstractSocket::IPv4Protocol;
                }))
                up << i.name();
        }
        // fail always returns false, which makes start stop here.
        if (up.isEmpty())
            return fail(Layer::LanInterface, loopback
                                                 ? QStringLiteral("loopback interface is down")
                                                 : QStringLiteral("no network interface with an IPv4 address is up"));
        pass(Layer::LanInterface, up.join(QStringLiteral(", ")));
        return true;
    }

    // The socket binds an ephemeral port on localhost or on any IPv4 address. The readyRead
    // handler and the timeout are both in place before the request leaves.
    void discover()
    {
        const Target target = DiscoveryTarget();
        udp_ = std::make_unique<QUdpSocket>();
        const QHostAddress from =
            target.loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
        if (!udp_->bind(from, 0)) {
            fail(Layer::Discovery, QStringLiteral("no UDP socket: ") + udp_->errorString());
            return;
        }
        QObject::connect(udp_.get(), &QUdpSocket::readyRead, this, [this, target] {
            while (udp_ && udp_->hasPendingDatagrams()) {
                QHostAddress sender;
                quint16 port = 0;
                // The buffer is sized to the pending datagram; a negative size (no datagram) is
                // clamped to 0.
                QByteArray data(static_cast<int>(std::max<qint64>(udp_->pendingDatagramSize(), 0)), '\0');
                udp_->readDatagram(data.data(), data.size(), &sender, &port);
                // Only the manager's port answers a request; anyone else is ignored.
                if (port != target.port || !data.startsWith("QOV-NETMAN"))
                    continue;
                timeout_.stop();
                // Only the first 256 bytes are read as Latin-1, cut at the first NUL.
                const QString text = QString::fromLatin1(data.left(256)).section(QChar(0), 0, 0);
                const QString proxy = WordAfter(text, QStringLiteral(" P "));
                const QString version = WordAfter(text, QStringLiteral(" V "));
                address_ = QHostAddress(proxy).isNull() ? QHostAddress(sender.toIPv4Address()).toString() : proxy;
                // Disconnecting first means no further datagrams reach this handler. The socket is
                // released and deleted later because this code runs inside its own signal.
                udp_->disconnect(this);
                udp_.release()->deleteLater();  // inside its own signal
                // Only the major version before the first dot is compared: "2.9" fails, "3.0"
                // passes, and a reply without a version passes.
                if (!version.isEmpty() && version.section(QLatin1Char('.'), 0, 0).toInt() < 3) {
                    fail(Layer::Discovery,
                         QStringLiteral("manager at %1 has version %2, older than 3").arg(address_, version));
                    return;
                }
                pass(Layer::Discovery, QStringLiteral("answer from ") + address_);
                connectTcp();
                return;
            }
        });
        armTimeout(config_.discoveryMs, [this, target] {
            udp_.reset();
            fail(Layer::Discovery, QStringLiteral("no answer to the request sent to %1:%2")
                                       .arg(target.address.toString())
                                       .arg(target.port));
        });
        udp_->writeDatagram(QByteArrayLiteral("QOV-REQUEST from Korvel-check"), target.address, target.port);
    }

    static QString WordAfter(const QString& text, const QString& marker)
    {
        const qsizetype at = text.indexOf(marker);
        return at < 0 ? QString() : text.mid(at + marker.size()).section(QLatin1Char(' '), 0, 0);
    }

    // Only tests that a TCP connection can be made; the socket is aborted at once and the login
    // opens its own link through the protocol library. Whichever comes first of connected, error
    // or time-out stops the timer and detaches the socket, so the other two paths do nothing.
    void connectTcp()
    {
        tcp_ = std::make_unique<QTcpSocket>();
        // Disconnecting before abort keeps the abort from firing the error handler.
        QObject::connect(tcp_.get(), &QTcpSocket::connected, this, [this] {
            timeout_.stop();
            tcp_->disconnect(this);
            tcp_->abort();
            tcp_.release()->deleteLater();
            pass(Layer::TcpConnect, QStringLiteral("%1:%2").arg(address_).arg(kManagerPort));
            login();
        });
        QObject::connect(tcp_.get(), &QTcpSocket::errorOccurred, this, [this] {
            timeout_.stop();
            const QString error = tcp_->errorString();
            tcp_->disconnect(this);
            tcp_.release()->deleteLater();
            fail(Layer::TcpConnect, QStringLiteral("%1:%2: %3").arg(address_).arg(kManagerPort).arg(error));
        });
        armTimeout(config_.connectMs, [this] {
            tcp_->disconnect(this);
            tcp_->abort();
            tcp_.release()->deleteLater();
            fail(Layer::TcpConnect, QStringLiteral("%1:%2: no answer").arg(address_).arg(kManagerPort));
        });
        tcp_->connectToHost(address_, kManagerPort);
    }

    // The service carries the check's own device id and logs in as soon as it is activated. Link
    // loss and waiting data are routed to linkLost and readRecords. A null Service() means the
    // library created no service, and its last error is reported.
    void login()
    {
        service_ = std::make_unique<TQovSimpleService3>();
        service_->DId = kCheckDeviceId;
        service_->DLoc = config_.deviceLocation;
        service_->Key = config_.orderKey;
        service_->Info = QStringLiteral("Korvel connection test");
        service_->LoginOnActive = true;
        service_->OnConnectionLost = [this](TQovSimpleService3*, QOV_NOTIFY) { linkLost(); };
        service_->OnDataWaiting = [this](TQovSimpleService3*, QOV_NOTIFY) { readRecords(); };
        service_->setAddress(address_);
        service_->setActive(true);
        if (service_->Service() == nullptr) {
            fail(Layer::Login,
                 QStringLiteral("the protocol library made no service (error %1)").arg(service_->GetLastError()));
            return;
        }
        // Must be set before the tick starts, because onTick acts only in LoggingIn and Grace.
        step_ = Step::LoggingIn;
        tick_.start();
        armTimeout(config_.loginMs, [this] {
            fail(Layer::Login, QStringLiteral("the login was not taken within %1 s").arg(config_.loginMs / 1000.0));
        });
    }

    // Does nothing once the service is gone. A link closed during Grace reaches linkLost, which
    // fails Login instead of passing it.
    void onTick()
    {
        if (!service_ || !service_->Service())
            return;
        if (step_ == Step::LoggingIn) {
            // The login record has left when the send ring is empty while logged in.
            if (service_->GetState() == LOGGED_IN && service_->BytesInBuffer(SEND_BUF) == 0) {
                step_ = Step::Grace;
                graceLeft_ = kLoginGraceMs / kStepTickMs;
            }
        } else if (step_ == Step::Grace && --graceLeft_ <= 0) {
            pass(Layer::Login, QStringLiteral("service %1 at %2").arg(kCheckDeviceId, config_.deviceLocation));
            query();
        }
    }

    // Stops the login tick, sends the query and arms its time-out. It then reads at once, in case
    // answer records were already waiting before any data notification.
    void query()
    {
        step_ = Step::Querying;
        tick_.stop();
        const int rc = service_->DoSimpleQuery(u'5', QStringLiteral("*"), -2, -5);
        if (rc < 0) {
            fail(Layer::Query, QStringLiteral("the query could not be sent (error %1)").arg(rc));
            return;
        }
        armTimeout(config_.queryMs, [this] {
            fail(Layer::Query, QStringLiteral("no answer within %1 s").arg(config_.queryMs / 1000.0));
        });
        readRecords();
    }

    // Records are ignored before Querying, so nothing that arrives during the login is counted.
    // Each record is deleted once its operation has been read. Every record before the 'E' counts
    // as one order position: three records and then 'E' give "3 order positions".
    void readRecords()
    {
        if (!service_ || step_ != Step::Querying)
            return;
        while (IQovSend* record = service_->ReadData(true)) {
            const QChar operation(record->GetOperation());
            record->Delete();
            if (operation == u'E') {
                timeout_.stop();
                pass(Layer::Query, orders_ == 1 ? QStringLiteral("1 order position")
                                                : QStringLiteral("%1 order positions").arg(orders_));
                finish();
                return;
            }
            ++orders_;
        }
    }

    // The current step decides which layer the loss fails; in Before or Done nothing is recorded.
    void linkLost()
    {
        if (step_ == Step::LoggingIn || step_ == Step::Grace)
            fail(Layer::Login, QStringLiteral("the manager closed the link after the login"));
        else if (step_ == Step::Querying)
            fail(Layer::Query, QStringLiteral("the manager closed the link before answering"));
    }

    // Removes the previous step's handler, so only the current step's time-out can fire, then
    // restarts the timer.
    void armTimeout(int ms, std::function<void()> onTimeout)
    {
        QObject::disconnect(&timeout_, nullptr, this, nullptr);
        QObject::connect(&timeout_, &QTimer::timeout, this, std::move(onTimeout));
        timeout_.start(ms);
    }

    void pass(Layer layer, const QString& detail) { result_.layers.push_back({layer, true, detail}); }
    // Once Done, a late time-out or link loss adds no second failure and triggers no second
    // callback. It always returns false so that callers can return fail(...).
    bool fail(Layer layer, const QString& detail)
    {
        if (step_ == Step::Done)
            return false;
        result_.layers.push_back({layer, false, detail});
        finish();
        return false;
    }

    // Stops both timers at once, so no step handler runs after the result is fixed.
    void finish()
    {
        step_ = Step::Done;
        timeout_.stop();
        tick_.stop();
        // The report goes out from the loop: the library may be inside its own handler here.
        QTimer::singleShot(0, this, [this] {
            endService();
            done_(result_);
        });
    }

    // The callbacks are cleared first, so the logout and deactivation cannot call back into
    // linkLost or readRecords. Logout is sent only when the library actually made a service.
    void endService()
    {
        if (!service_)
            return;
        service_->OnConnectionLost = nullptr;
        service_->OnDataWaiting = nullptr;
        if (service_->Service())
            service_->Logout();
        service_->setActive(false);  // the engine writes the logout before it goes
        service_.reset();
    }

    enum class Step { Before, LoggingIn, Grace, Querying, Done };

    // A reference to ConnectionCheck's config_, which outlives the probe because ConnectionCheck
    // owns both probes.
    const CheckConfig& config_;
    std::function<void(LinkResult)> done_;
    LinkResult result_;
    QString address_;
    std::unique_ptr<QUdpSocket> udp_;
    std::unique_ptr<QTcpSocket> tcp_;
    std::unique_ptr<TQovSimpleService3> service_;
    QTimer timeout_;
    QTimer tick_;
    Step step_ = Step::Before;
    int graceLeft_ = 0;
    int orders_ = 0;
};

// ---- DVX line ------------------------------------------------------------------------------

class ConnectionCheck::DvxProbe : public QObject {
public:
    // Each time-out moves to the next address, so an address that stays silent costs answerMs.
    DvxProbe(const CheckConfig& config, std::function<void(LinkResult)> done)
        : config_(config)
        , done_(std::move(done))
    {
        result_.link = Link::DvxLine;
        timeout_.setSingleShot(true);
        QObject::connect(&timeout_, &QTimer::timeout, this, [this] { pollNext(); });
        QObject::connect(&port_, &QSerialPort::readyRead, this, [this] { onReadyRead(); });
    }

    // Live state from the running gateway takes precedence over opening the port. With no port
    // set, the link is marked not set up and carries no layers. Addresses are polled known
    // controllers first, without duplicates, and then every remaining one from 1 to kMaxAddress:
    // known {5, 5, 2} gives 5, 2, 1, 3, 4, 6, and so on.
    void start()
    {
        if (config_.live.dvx) {
            startLive();
            return;
        }
        if (config_.dvxPort.isEmpty()) {
            result_.configured = false;
            report();
            return;
        }
        port_.setPortName(DeviceName(config_.dvxPort));
        port_.setBaudRate(config_.baud);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!port_.open(QIODevice::ReadWrite)) {
            result_.layers.push_back(
                {Layer::PortOpens, false, config_.dvxPort + QStringLiteral(": ") + port_.errorString()});
            report();
            return;
        }
        result_.layers.push_back(
            {Layer::PortOpens, true, QStringLiteral("%1, %2 baud").arg(config_.dvxPort).arg(config_.baud)});
        for (int a : config_.knownControllers)
            if (!addresses_.contains(a))
                addresses_ << a;
        for (int a = 1; a <= dvx::kMaxAddress; ++a)
            if (!addresses_.contains(a))
                addresses_ << a;
        pollNext();
    }

private:
    // No port is opened here. With no port set and none open, the link is not set up; a configured
    // port that is closed fails PortOpens; an open port passes and ControllerAnswers passes only
    // when the gateway reports more than zero controllers online.
    void startLive()
    {
        const LiveLinks::Dvx state = config_.live.dvx();
        if (config_.dvxPort.isEmpty() && !state.portOpen) {
            result_.configured = false;
        } else if (!state.portOpen) {
            result_.layers.push_back({Layer::PortOpens, false, config_.dvxPort + QStringLiteral(": not open")});
        } else {
            result_.layers.push_back({Layer::PortOpens, true, config_.dvxPort});
            result_.layers.push_back({Layer::ControllerAnswers, state.controllersOnline > 0,
                                      QStringLiteral("%1 controllers on line").arg(state.controllersOnline)});
        }
        report();
    }

    // Once every address has been polled without an answer, the line fails with the number of
    // addresses tried. Resetting the assembler and clearing the port before each poll keeps
    // leftover bytes from an earlier poll from counting as an answer.
    void pollNext()
    {
        if (next_ >= addresses_.size()) {
            result_.layers.push_back({Layer::ControllerAnswers, false,
                                      QStringLiteral("no answer from %1 addresses").arg(addresses_.size())});
            report();
            return;
        }
        polled_ = addresses_[next_++];
        assembler_.reset();
        port_.clear(QSerialPort::AllDirections);
        const std::string frame = dvx::FrameTelegram(dvx::BuildPollBody(polled_)) + std::string(dvx::kLineEnd);
        port_.write(frame.data(), static_cast<qint64>(frame.size()));
        timeout_.start(config_.answerMs);
    }

    // The port is always drained, even after the answer, when polled_ is 0. A packet counts only
    // if it has at least two bytes, a valid checksum and the polled address at index 1.
    void onReadyRead()
    {
        const QByteArray bytes = port_.readAll();
        if (polled_ == 0)
            return;
        for (const std::string& packet : assembler_.feed(std::string_view(bytes.constData(), bytes.size()))) {
            if (packet.size() < 2 || !dvx::TelegramChecksumOk(packet) || dvx::AddressFromChar(packet[1]) != polled_)
                continue;
            timeout_.stop();
            result_.layers.push_back({Layer::ControllerAnswers, true, QStringLiteral("controller %1").arg(polled_)});
            // Zeroing polled_ makes any later bytes be ignored.
            polled_ = 0;
            report();
            return;
        }
    }

    // The callback is deferred so that done_ never runs from inside the probe's own serial or
    // timer signal.
    void report()
    {
        port_.close();
        QTimer::singleShot(0, this, [this] { done_(result_); });
    }

    const CheckConfig& config_;
    std::function<void(LinkResult)> done_;
    LinkResult result_;
    QSerialPort port_;
    QTimer timeout_;
    dvx::DvxPacketAssembler assembler_;
    QList<int> addresses_;
    qsizetype next_ = 0;
    int polled_ = 0;
};

// ---- The check --------------------------------------------------------------------------

ConnectionCheck::ConnectionCheck(CheckConfig config, QObject* parent)
    : QObject(parent)
    , config_(std::move(config))
{
}

// Defaulted here, where NetworkProbe and DvxProbe are complete types, so the unique_ptr members
// can delete them.
ConnectionCheck::~ConnectionCheck() = default;

// Ignored while a run is in progress. The report starts with all three links, WLAN at index 2.
// pending_ is 2 because only the two probes finish asynchronously. Their callbacks are deferred,
// so linkDone cannot run before start returns, even if a probe ends at once.
void ConnectionCheck::start()
{
    if (running_)
        return;
    running_ = true;
    report_ = {};
    report_.links = {LinkResult{Link::Network, true, {}}, LinkResult{Link::DvxLine, true, {}},
                     LinkResult{Link::Wlan, true, {}}};
    pending_ = 2;
    network_ = std::make_unique<NetworkProbe>(config_, [this](LinkResult r) { linkDone(std::move(r)); });
    dvx_ = std::make_unique<DvxProbe>(config_, [this](LinkResult r) { linkDone(std::move(r)); });

    // The UDP port needs no waiting: bound or not, now.
    LinkResult wlan{Link::Wlan, true, {}};
    const QString port = QString::number(config_.udpPort);
    // In the running gateway the server's own state is used. Otherwise a test bind with
    // DontShareAddress fails if anyone holds the port, and the test socket is closed at the end of
    // this block.
    if (config_.live.udpBound) {
        const bool bound = config_.live.udpBound();
        wlan.layers.push_back(
            {Layer::UdpBound, bound, bound ? port : port + QStringLiteral(": the WLAN server is off")});
    } else {
        QUdpSocket socket;
        const bool bound = socket.bind(QHostAddress::AnyIPv4, config_.udpPort, QAbstractSocket::DontShareAddress);
        wlan.layers.push_back(
            {Layer::UdpBound, bound, bound ? port : port + QStringLiteral(": ") + socket.errorString()});
    }
    report_.links[2] = std::move(wlan);

    network_->start();
    dvx_->start();
}

// Replaces the preset entry of the same link kind. When the last probe reports, running_ is
// cleared and the probes are deleted in a later loop pass, because this runs inside one of their
// callbacks; finished is emitted only after both are gone.
void ConnectionCheck::linkDone(LinkResult result)
{
    for (LinkResult& l : report_.links)
        if (l.link == result.link)
            l = std::move(result);
    if (--pending_ > 0)
        return;
    running_ = false;
    // The probes go from the loop: this runs inside one of their callbacks.
    QTimer::singleShot(0, this, [this] {
        network_.reset();
        dvx_.reset();
        emit finished(report_);
    });
}

QStringList DescribeReport(const CheckReport& report, const std::function<QString(int)>& texts)
{
    const auto text = [&texts](int number, const char* fallback) {
        const QString t = texts ? texts(number) : QString();
        return t.isEmpty() ? QString::fromLatin1(fallback) : t;
    };
    QStringList lines;
    for (const LinkResult& link : report.links) {
        const QString name = text(LinkTextNumber(link.link), LinkName(link.link));
        const LayerResult* failure = link.failure();
        if (!link.configured)
            lines << name + QStringLiteral(": ") + text(1298, "not set up");
        else if (failure)
            lines << name + QStringLiteral(": ") + text(1296, "fails at") + QLatin1Char(' ') +
                         text(LayerTextNumber(failure->layer), LayerName(failure->layer));
        else
            lines << name + QStringLiteral(": ok");
        for (const LayerResult& layer : link.layers) {
            const QString layerName = text(LayerTextNumber(layer.layer), LayerName(layer.layer));
            lines << QStringLiteral("  %1 %2: %3")
                         .arg(layer.ok ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), layerName, layer.detail);
            const QString hint = layer.ok ? QString() : text(LayerTextNumber(layer.layer) + 1, "");
            if (!hint.isEmpty())
                lines << QStringLiteral("       ") + hint;
        }
    }
    return lines;
}

}  // namespace korvel::check
