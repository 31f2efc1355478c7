// Kill -9 soak: the headless program against the DVX peer program (two four-point
// controllers, eight points dispensing side by side) and the network-manager peer, while
// the gateway is killed and restarted on the same data root and the network goes away and
// comes back, both at random moments. At the end every dispensing the controllers finished
// is in the database once and each order's actual amount at the network is the sum of its
// dispensings.
//
// KORVEL_SOAK_SEED replays a run (the seed is printed first); KORVEL_SOAK_DISPENSINGS sets
// how many dispensings (default 200, about six minutes: eight points dispense side by side,
// and a kill loses the telegrams that were queued).
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "HeadlessKorvel.h"
#include "PeerProcess.h"

#include "platform/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <vector>

using korvel::testing::HeadlessKorvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::PeerProcess;

namespace {

constexpr int kControllers = 2;
constexpr int kPoints = 4;  // four-point form: points 1..4, qualities 011..014 in the installed database
constexpr int kDispensingsPerOrder = 3;
// A point that makes no step for this long has hung: the run stops with what it saw.
constexpr qint64 kStallMs = 60000;

long envOr(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

struct Dispensing {
    QString order;
    qint64 ml = 0;
};

struct Lane {
    int controller = 0;
    int point = 0;
    std::deque<QString> orders;  // still unused orders of this point's quality
    QString order;               // the order being dispensed on
    int doneOnOrder = 0;
    int refusals = 0;
    enum class State { Idle, Requested, Dispensing } state = State::Idle;
    qint64 requestedMl = 0;
};

// The order an "F" or "L" telegram names: the 11 characters after the type.
QString telegramOrder(const QString& line)
{
    static const QRegularExpression re(QStringLiteral("RX >.[FL](.{11})"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return {};
    QString order = m.captured(1).trimmed();
    while (order.startsWith(QLatin1Char('0')))
        order.remove(0, 1);
    return order;
}

struct StoredOrder {
    int rows = 0;
    double litres = 0;
};

std::map<QString, StoredOrder> storedDispensings(const QString& root, QString* duplicates)
{
    std::map<QString, StoredOrder> stored;
    korvel::SqliteDatabase db;
    if (!db.open(root + QStringLiteral("/database/rvl.db")))
        return stored;
    korvel::SqliteStatement s = db.prepare(
        QStringLiteral("SELECT Ordernumber, count(*), sum(Volume) FROM T_DISPENSING_DATA GROUP BY Ordernumber"));
    while (s.step() == korvel::SqliteStatement::Step::Row)
        stored[s.text(0)] = {s.text(1).toInt(), s.text(2).toDouble()};
    korvel::SqliteStatement d = db.prepare(QStringLiteral(
        "SELECT DVX, POINT, Ordernumber, DispensingDate, DispensingTime, count(*) FROM T_DISPENSING_DATA "
        "GROUP BY DVX, POINT, Ordernumber, DispensingDate, DispensingTime, EndIdent HAVING count(*) > 1"));
    while (d.step() == korvel::SqliteStatement::Step::Row)
        *duplicates += d.text(2) + QStringLiteral(" at ") + d.text(0) + '/' + d.text(1) + ' ' + d.text(3) + ' ' +
                       d.text(4) + QStringLiteral(" x") + d.text(5) + '\n';
    return stored;
}

// The actual amount of each order as the network last recorded it.
std::map<QString, double> networkActuals(LoopbackPeer& network)
{
    static const QRegularExpression re(QStringLiteral("order (\\d+)/1 updated, .*actual\\s*([0-9.,]+)"));
    std::map<QString, double> actual;
    for (const std::string& line : network.peer().log()) {
        const QRegularExpressionMatch m = re.match(QString::fromStdString(line));
        if (m.hasMatch())
            actual[m.captured(1)] = m.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    return actual;
}

}  // namespace

TEST(Soak, KilledAndCutOffAtRandomEveryDispensingIsStoredAndCountedOnce)
{
    const unsigned seed = static_cast<unsigned>(envOr("KORVEL_SOAK_SEED", std::random_device{}() % 1000000));
    const int wanted = static_cast<int>(envOr("KORVEL_SOAK_DISPENSINGS", 200));
    std::printf("soak: seed %u (KORVEL_SOAK_SEED=%u replays it), %d dispensings\n", seed, seed, wanted);
    std::fflush(stdout);
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 random(seed);
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // Enough orders for every point even when some are refused and left behind.
    const int ordersPerLane = wanted / (kControllers * kPoints) / kDispensingsPerOrder + 8;
    std::vector<Lane> lanes;
    QString book;
    int next = 70001;
    for (int c = 1; c <= kControllers; ++c) {
        for (int p = 1; p <= kPoints; ++p) {
            Lane lane;
            lane.controller = c;
            lane.point = p;
            for (int i = 0; i < ordersPerLane; ++i) {
                const QString order = QString::number(next++);
                lane.orders.push_back(order);
                book += QStringLiteral("[%1/1]\nOrderDId = QOVTXOM01%2\nNominalAmount = 100\n").arg(order).arg(p);
            }
            lanes.push_back(std::move(lane));
        }
    }

    LoopbackPeer network(book.toStdString());
    PeerProcess line;
    ASSERT_TRUE(line.startDvxPeer(QStringLiteral("1:t,2:t"))) << line.output().toStdString();
    HeadlessKorvel gateway;
    QByteArray online = "[ONLINE]\r\n1=0\r\n2=0\r\n";
    for (int address = kControllers + 1; address <= 36; ++address)
        online += QByteArray::number(address) + "=9\r\n";
    ASSERT_TRUE(gateway.writeSettings("[RVL]\r\nAddress=" + network.address().toLatin1() + "\r\n[POLLING]\r\nCOM=" +
                                      line.devicePath().toLatin1() + "\r\nBaudrate=38400\r\n" + online));
    ASSERT_TRUE(gateway.start());
    ASSERT_TRUE(network.saw("(update end)", 1, 30000));

    std::vector<Dispensing> dispensed;  // every dispensing a controller started
    std::map<QString, Lane*> laneOfOrder;
    int cleared = 0;
    int kills = 0;
    int cuts = 0;
    size_t seen = 0;
    bool offline = false;
    QElapsedTimer clock;
    clock.start();
    qint64 nextKill = between(5000, 15000);
    qint64 nextCut = between(3000, 10000);
    qint64 backOnline = 0;
    qint64 lastStep = 0;
    qint64 nextProgress = 10000;

    auto takeLine = [&](const QString& text) {
        const QString order = telegramOrder(text);
        const auto it = laneOfOrder.find(order);
        if (it == laneOfOrder.end())
            return;
        Lane& lane = *it->second;
        if (text.contains(QLatin1String("(released: dispensing starts)"))) {
            dispensed.push_back({order, lane.requestedMl});
            lane.state = Lane::State::Dispensing;
            lastStep = clock.elapsed();
        } else if (text.contains(QLatin1String("(refused: the point returns to idle)"))) {
            lane.state = Lane::State::Idle;
            // Refused more than twice (e.g. still active in the network after a kill):
            // this order is left as it is, the point goes on with the next one.
            if (++lane.refusals > 2)
                lane.order.clear();
            lastStep = clock.elapsed();
        } else if (text.contains(QLatin1String("(cleared: the point is idle)"))) {
            lane.state = Lane::State::Idle;
            ++cleared;
            if (++lane.doneOnOrder == kDispensingsPerOrder)
                lane.order.clear();
            lastStep = clock.elapsed();
        }
    };

    auto settled = [&] {
        if (static_cast<int>(dispensed.size()) < wanted)
            return false;
        for (const Lane& lane : lanes)
            if (lane.state != Lane::State::Idle)
                return false;
        return true;
    };
    bool stalled = false;
    while (!settled()) {
        korvel::test::pumpQtEvents();
        for (; seen < line.lines().size(); ++seen)
            takeLine(line.lines()[seen].text);
        const qint64 now = clock.elapsed();
        if (now >= nextProgress) {
            std::printf("soak: %5.1f s: %zu started, %d cleared, %d kills, %d network cuts\n",
                        static_cast<double>(now) / 1000.0, dispensed.size(), cleared, kills, cuts);
            std::fflush(stdout);
            nextProgress = now + 10000;
        }
        if (now - lastStep > kStallMs) {
            stalled = true;
            break;
        }
        const bool loading = static_cast<int>(dispensed.size()) < wanted;
        for (Lane& lane : lanes) {
            if (lane.state != Lane::State::Idle || !loading)
                continue;
            if (lane.order.isEmpty()) {
                if (lane.orders.empty())
                    continue;
                lane.order = lane.orders.front();
                lane.orders.pop_front();
                lane.doneOnOrder = 0;
                lane.refusals = 0;
                laneOfOrder[lane.order] = &lane;
            }
            lane.requestedMl = 100 * between(5, 30);
            line.command(QStringLiteral("request %1 %2 %3 %4 7")
                             .arg(lane.controller)
                             .arg(lane.point)
                             .arg(lane.order)
                             .arg(lane.requestedMl));
            lane.state = Lane::State::Requested;
        }
        // Faults only while dispensings are still asked for; then everything settles.
        if (loading && now >= nextKill) {
            gateway.kill();
            ++kills;
            ASSERT_TRUE(gateway.start());
            nextKill = now + between(8000, 20000);
        }
        if (offline && (now >= backOnline || !loading)) {
            network.command("online");
            offline = false;
        } else if (!offline && loading && now >= nextCut) {
            network.command("offline");
            offline = true;
            ++cuts;
            backOnline = now + between(500, 4000);
            nextCut = backOnline + between(3000, 12000);
        }
    }
    std::printf("soak: %zu dispensings started, %d cleared, %d kills, %d network cuts in %.1f s\n", dispensed.size(),
                cleared, kills, cuts, static_cast<double>(clock.elapsed()) / 1000.0);
    std::fflush(stdout);
    EXPECT_FALSE(stalled) << "no step for " << kStallMs / 1000 << " s; seed " << seed;

    std::map<QString, StoredOrder> expected;
    for (const Dispensing& d : dispensed) {
        ++expected[d.order].rows;
        expected[d.order].litres += static_cast<double>(d.ml) / 1000.0;
    }
    // Held results go out once the network is back: wait for the network to agree.
    const bool networkAgrees = korvel::test::pumpUntil(
        [&] {
            const std::map<QString, double> actual = networkActuals(network);
            for (const auto& [order, sum] : expected) {
                const auto it = actual.find(order);
                if (it == actual.end() || std::fabs(it->second - sum.litres) > 0.0005)
                    return false;
            }
            return true;
        },
        90000);
    EXPECT_TRUE(gateway.stop());

    QString duplicates;
    const std::map<QString, StoredOrder> stored = storedDispensings(gateway.root(), &duplicates);
    EXPECT_TRUE(duplicates.isEmpty()) << "stored twice:\n" << duplicates.toStdString() << "seed " << seed;
    const std::map<QString, double> actual = networkActuals(network);
    int wrong = 0;
    for (const auto& [order, sum] : expected) {
        const StoredOrder row = stored.contains(order) ? stored.at(order) : StoredOrder{};
        const double atNetwork = actual.contains(order) ? actual.at(order) : 0.0;
        const bool ok = row.rows == sum.rows && std::fabs(row.litres - sum.litres) < 0.0005 &&
                        std::fabs(atNetwork - sum.litres) < 0.0005;
        if (!ok && ++wrong <= 20)
            ADD_FAILURE() << "order " << order.toStdString() << ": dispensed " << sum.rows << " x, " << sum.litres
                          << " l; stored " << row.rows << " x, " << row.litres << " l; network actual " << atNetwork
                          << " l; seed " << seed;
    }
    for (const auto& [order, row] : stored)
        if (!expected.contains(order))
            ADD_FAILURE() << "order " << order.toStdString() << " stored " << row.rows << " x but never dispensed";
    EXPECT_TRUE(networkAgrees || wrong > 0) << "seed " << seed;
    EXPECT_EQ(wrong, 0) << "orders wrong; seed " << seed;
    EXPECT_GE(static_cast<int>(dispensed.size()), wanted);
}
