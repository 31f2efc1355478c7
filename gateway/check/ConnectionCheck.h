#pragma once
// The connection test: walks each link of the gateway layer by layer and names the first
// layer that fails, so a technician knows where to look.
//
//   network:  LAN interface up -> discovery answer (or fixed address) -> TCP connect
//             -> login accepted (a service of its own, logged out after) -> query answered
//   DVX line: port opens -> a controller answers a poll
//   WLAN:     UDP port bound
//
// Everything runs asynchronously on the calling thread's event loop (the protocol library
// runs there too); nothing waits in a blocking call. In the running gateway the DVX port
// and the UDP port belong to the gateway's own links: their state is read through
// LiveLinks instead of opening them a second time.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace korvel::check {

enum class Layer {
    LanInterface,
    Discovery,
    TcpConnect,
    Login,
    Query,
    PortOpens,
    ControllerAnswers,
    UdpBound,
};

enum class Link { Network, DvxLine, Wlan };

// The text numbers in the language files: the layer's name at n, the hint when it fails at
// n + 1. A link's name is at its own number.
int LayerTextNumber(Layer layer);
int LinkTextNumber(Link link);
// English names for log lines and the command line's fallback.
const char* LayerName(Layer layer);
const char* LinkName(Link link);

struct LayerResult {
    Layer layer;
    bool ok = false;
    QString detail;  // what was found: an address, an interface, the system's error text
};

struct LinkResult {
    Link link;
    bool configured = true;           // false: the link is not set up here (no DVX port chosen)
    std::vector<LayerResult> layers;  // in order, up to and including the first failure

    bool ok() const;
    // The first failing layer, null when all passed.
    const LayerResult* failure() const;
};

struct CheckReport {
    std::vector<LinkResult> links;  // network, DVX line, WLAN
    bool ok() const;
    const LinkResult* link(Link which) const;
};

// The state of the running gateway's own links.
struct LiveLinks {
    struct Dvx {
        bool portOpen = false;
        int controllersOnline = 0;
    };
    std::function<Dvx()> dvx;
    // True when the gateway's UDP server is bound.
    std::function<bool()> udpBound;
};

struct CheckConfig {
    QString managerAddress;  // empty: discovery
    QString orderKey = QStringLiteral("KORVEL-ORDER-SERVICE");
    QString deviceLocation = QStringLiteral("BRAX-00002");
    QString dvxPort;  // empty: no DVX line set up
    int baud = 9600;
    QList<int> knownControllers;  // polled first
    quint16 udpPort = 64936;
    LiveLinks live;  // set in the running gateway
    // Time-outs (tests shorten them).
    int discoveryMs = 3000;
    int connectMs = 3000;
    int loginMs = 5000;
    int queryMs = 10000;
    int answerMs = 400;

    // The keys of the settings file (Korvel.ini), defaults where missing.
    static CheckConfig FromSettings(const QString& settingsFile);
};

class ConnectionCheck : public QObject {
    Q_OBJECT
public:
    explicit ConnectionCheck(CheckConfig config, QObject* parent = nullptr);
    ~ConnectionCheck() override;

    // Starts all three links at once; finished() follows exactly once.
    void start();
    bool running() const { return running_; }
    const CheckReport& report() const { return report_; }

signals:
    void finished(const korvel::check::CheckReport& report);

private:
    class NetworkProbe;
    class DvxProbe;
    void linkDone(LinkResult result);

    CheckConfig config_;
    CheckReport report_;
    std::unique_ptr<NetworkProbe> network_;
    std::unique_ptr<DvxProbe> dvx_;
    int pending_ = 0;
    bool running_ = false;
};

// The report as text lines in a language ("DE" or "EN"): one line per layer passed or
// failed, and the hint under a failure. texts(number) gives the language file's text,
// an empty string when it has none.
QStringList DescribeReport(const CheckReport& report, const std::function<QString(int)>& texts);

}  // namespace korvel::check
