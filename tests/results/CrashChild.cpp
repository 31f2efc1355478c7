// A gateway stand-in for the crash tests: the main form with the real services form, the real
// database and the saved lists in a data folder, reporting one dispensing of a DVX controller
// to a netman-peer. It kills itself (SIGKILL) at the named step, as a power cut would.
//
//   results_crash_child DATA_DIR PEER_ADDRESS report STEP   release, dispense, end report
//   results_crash_child DATA_DIR PEER_ADDRESS restart        what a restarted gateway does:
//       the device reports its end again unless it was cleared, the send pass runs; prints
//       "IST=<the network's actual amount>" at the end
//
// Steps: before-row (end report arrives, nothing saved), after-row (database row durable,
// device not cleared), after-send (order update sent, lists not saved), after-list-save
// (owed row and plan handed to the list writer, database row not yet queued), in-queue (the
// library took the order update but died before writing it; delivery saved), none.

#include "app/ServicesFormPort.h"
#include "netclient/FrmVelmar.h"
#include "order/FrmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace korvel;

namespace {

QString killStep;
bool updateLeftInQueue = false;

void killHere(const char* step)
{
    if (killStep == QLatin1String(step)) {
        std::fprintf(stderr, "killed at %s\n", step);
        std::fflush(stderr);
        ::raise(SIGKILL);
    }
}

template <class Pred>
bool pumpUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class KillingLog : public IDebugLog {
public:
    QFile file;
    void WriteLog(const QString& text) override
    {
        if (file.isOpen()) {
            file.write(text.toUtf8() + '\n');
            file.flush();
        }
        if (text.startsWith(QLatin1String("RVL_ORDER_MESSAGE:DispenserNummer=")))
            killHere("before-row");
        if (text.startsWith(QLatin1String("RVL_ORDER_MESSAGE->rvl.db:")))
            killHere("after-list-save");
    }
};

// The services form as port; the order update's return is the moment "after the send".
class KillingServices : public ServicesFormPort {
public:
    using ServicesFormPort::ServicesFormPort;
    int OrderServiceSendData(IQovSend* send, bool useHeader) override
    {
        const bool update = send->GetOperation() == u'U' && QString::fromUtf16(send->GetResult()) == u"OK";
        if (update && killStep == u"in-queue") {
            updateLeftInQueue = true;  // accepted, never written
            return 0;
        }
        const int result = ServicesFormPort::OrderServiceSendData(send, useHeader);
        if (update) {
            pumpUntil([] { return false; }, 300);  // let the library put it on the wire
            killHere("after-send");
        }
        return result;
    }
};

class Serial : public ISerialLink {
public:
    void AUFTRAGSFREIGABE(const QString&, const QString&, const QString&, const QString&) override {}
    bool TimerPollingEnabled() const override { return true; }
    void SetTimerPollingEnabled(bool) override {}
    void SetTimerTIMEOUTEnabled(bool) override {}
    void SaveLokalData(const QString&) override {}
};

class Settings : public IGatewaySettings {
public:
    QString DLOC() const override { return QStringLiteral("BRAX-00002"); }
};

class Qualities : public IQualityLookup {
public:
    QStringList QualityList() override { return {QStringLiteral("013")}; }
    QString QualityName(const QString&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString dataDir = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLatin1(argv[3]);
    killStep = argc > 4 ? QString::fromLatin1(argv[4]) : QString();
    QDir().mkpath(dataDir + QStringLiteral("/settings"));
    const QString clearedMarker = dataDir + QStringLiteral("/device-cleared");

    TFormVelmar velmar;
    NetworkConfig config;
    config.address = QString::fromLatin1(argv[2]);
    KillingServices services(velmar, config);
    Serial serial;
    KillingLog log;
    log.file.setFileName(dataDir + QStringLiteral("/child.log"));
    log.file.open(QIODevice::Append);
    Settings settings;
    Qualities qualities;
    int failures = 0;
    {
        TFormMain form;
        form.Locale = QLocale(QLocale::German, QLocale::Germany);
        form.DirUserData = dataDir + QStringLiteral("/settings/");
        form.DirUserDataDatabase = dataDir + QStringLiteral("/database/");
        form.SetPorts({&services, &serial, nullptr, &log, nullptr, &settings, &qualities});
        form.CheckBoxOnlyQOVTXOM->setChecked(true);
        velmar.SetWmQov([&form](const TQovEventMessage& m) { form.WmQov(m.Event, m.Service); });
        form.LoadOrderLists();
        form.Database_OK = form.OpenLocalDatabase();
        form.OrderServiceAnmelden();
        if (!pumpUntil([&] { return form.StatusBar1->panel(0) == u"UPDATE END"; }, 10000))
            return 3;
        form.RVLNETWORKCONNECTION = form.NETWORKCONNECTION = true;

        TOrderClass record;
        record.KOMM = QStringLiteral("485");
        int cleared = 0;
        const auto endReport = [&] {
            form.RVL_ORDER_MESSAGE(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("3"), 4.0,
                                   QStringLiteral("00000004711"), QStringLiteral("7"), QStringLiteral("121226"),
                                   QStringLiteral("1000"), record, [&] {
                                       killHere("after-row");
                                       QFile marker(clearedMarker);
                                       marker.open(QIODevice::WriteOnly);
                                       ++cleared;
                                   });
        };
        if (mode == u"report") {
            form.AUFTRAGSABFRAGE(QStringLiteral("00000004711"), 4.0, QStringLiteral("3"), QStringLiteral("2"),
                                 QStringLiteral("013"), QStringLiteral("Meier"), QStringLiteral("0001"),
                                 QStringLiteral("485"), {});
            if (!pumpUntil([&] { return !form.ListViewActiveOrders.isEmpty(); }, 20000))
                return 4;
            form.DVX_ORDER_ACTIV(QStringLiteral("4711"), 3);
            endReport();
            if (killStep == u"in-queue" && pumpUntil([&] { return updateLeftInQueue; }, 5000)) {
                form.WaitForListFiles();
                killHere("in-queue");
            }
        } else {
            if (!QFile::exists(clearedMarker))
                endReport();  // the device was not cleared: it reports its end again
            else
                ++cleared;
            form.OrderRVLnetworkSenden();
        }
        if (!pumpUntil([&] { return cleared > 0; }, 20000))
            ++failures;
        form.WaitForStoredDispensings();
        if (mode != u"report") {
            form.StatusBar1->setPanel(0, QString());
            form.ButtonAktualisierenClick();
            pumpUntil([&] { return form.StatusBar1->panel(0) == u"UPDATE END"; }, 5000);
            const int row = form.ListViewRVL.findCaption(QStringLiteral("4711"));
            std::printf("IST=%s\n",
                        row < 0 ? "none" : form.ListViewRVL.item(row).subItem(RvlColumn::IST).toUtf8().constData());
            std::printf("OWED=%d\n", int(form.ListViewActiveOrders.count()));
        }
        form.SaveOrderLists();
        form.ListViewRVL.clear();
    }
    velmar.SetWmQov({});
    velmar.FormDestroy();
    pumpUntil([] { return false; }, 200);
    return failures;
}
