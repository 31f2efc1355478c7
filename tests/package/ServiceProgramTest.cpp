// The gateway as the service unit runs it: --version, and the notifications systemd waits
// for (ready, watchdog, stopping) on a notify socket of the test's own.
#include "shell/UnitDef.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel");

// A datagram socket like the one systemd hands over in NOTIFY_SOCKET.
class NotifySocket {
public:
    explicit NotifySocket(const QString& path)
        : path_(path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }

    // Collects notifications until one contains state; false after timeoutMs without it.
    bool waitFor(const QByteArray& state, int timeoutMs = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!received.contains(state)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0)
                received += QByteArray(buffer, static_cast<int>(n)).split('\n');
        }
        return true;
    }

    QList<QByteArray> received;

private:
    QString path_;
    int fd_ = -1;
    bool bound_ = false;
};

QProcessEnvironment gatewayEnvironment(const QString& notifySocket, const QString& watchdogUsec)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NOTIFY_SOCKET", notifySocket);
    if (!watchdogUsec.isEmpty())
        env.insert("WATCHDOG_USEC", watchdogUsec);
    // About start and stop only; the order service stopped soon after start stays allocated
    // at exit, which a leak checker would report as the exit code.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    return env;
}

void writeLoopbackSettings(const QString& root)
{
    // A fixed manager on loopback: no discovery broadcast leaves this machine.
    QDir().mkpath(root + "/settings");
    QFile settings(root + "/settings/Korvel.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[RVL]\nAddress=127.0.0.1\n");
}

}  // namespace

TEST(ServiceProgram, VersionIsTheOneTheWindowShows)
{
    QProcess process;
    process.start(kProgram, {"--version"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("Korvel ") + korvel::kProgramVersion);
}

// The headless gateway on a data root of its own, with the test's notify socket.
class NotifiedGateway : public ::testing::Test {
protected:
    void start(const QString& watchdogUsec)
    {
        writeLoopbackSettings(root);
        ASSERT_TRUE(notify.bound());
        gateway.setProcessEnvironment(gatewayEnvironment(dir.filePath("notify"), watchdogUsec));
        gateway.start(kProgram, {"--headless", "--data-root", root});
    }
    void terminate() { ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM); }

    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    NotifySocket notify{dir.filePath("notify")};
    QProcess gateway;
};

TEST_F(NotifiedGateway, NotifiesReadyThenWatchdogAndStoppingOnTerminate)
{
    start("200000");
    ASSERT_TRUE(notify.waitFor("READY=1")) << gateway.readAllStandardError().toStdString();
    // The data root is in place once ready is told: the service manager counts on it.
    EXPECT_TRUE(QFile::exists(root + "/database/rvl.db"));
    ASSERT_TRUE(notify.waitFor("WATCHDOG=1"));
    notify.received.clear();
    ASSERT_TRUE(notify.waitFor("WATCHDOG=1")) << "the watchdog pings again and again, not once";

    terminate();
    EXPECT_TRUE(notify.waitFor("STOPPING=1"));
    ASSERT_TRUE(gateway.waitForFinished(20000));
    EXPECT_EQ(gateway.exitCode(), 0);
}

TEST_F(NotifiedGateway, WithoutWatchdogOnlyReadyAndStoppingAreSent)
{
    start({});
    ASSERT_TRUE(notify.waitFor("READY=1"));
    terminate();
    ASSERT_TRUE(notify.waitFor("STOPPING=1"));
    ASSERT_TRUE(gateway.waitForFinished(20000));
    EXPECT_FALSE(notify.received.contains("WATCHDOG=1"));
}
