// The Korvel program as a process: headless run, stop signals, one instance per data root.
#include "ShellTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <memory>

using namespace korvel::test;

namespace {

// The gateway binary, found through the build directory that KORVEL_BINARY_DIR names at compile
// time.
const QString kProgram = QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel");

std::unique_ptr<QProcess> startGateway(const QString& dataRoot, const QStringList& extra = {})
{
    // A fixed manager on loopback: no discovery broadcast leaves this machine.
    QDir().mkpath(dataRoot + "/settings");
    QFile settings(dataRoot + "/settings/Korvel.ini");
    // The settings file is written only if it is missing, so a second start on the same root keeps
    // the first start's file.
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("[RVL]\nAddress=127.0.0.1\n");
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // These tests are about start and stop; the network client's order service is left
    // allocated at exit when the gateway stops soon after starting, which the leak checker
    // of a sanitizer build would report as this process's exit code.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Appended to any ASAN_OPTIONS already set, so other sanitizer options stay in force.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    process->setProcessEnvironment(env);
    // Stderr is kept separate so waitForOutput reads only the error channel; extra arguments
    // follow the fixed ones.
    process->start(kProgram, QStringList{"--headless", "--data-root", dataRoot, "--log-file"} + extra);
    return process;
}

// Polls stderr in 100 ms steps until the text appears, the time runs out or the process ends. The
// last read picks up output written just before exit. `seen` keeps everything read, for failure
// messages.
bool waitForOutput(QProcess& process, const QByteArray& text, QByteArray& seen, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < timeoutMs) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        if (process.state() == QProcess::NotRunning)
            break;
    }
    seen += process.readAllStandardError();
    return seen.contains(text);
}

// Joins every file in the debug folder, so the checks do not depend on how the log files are
// named.
QString debugFileText(const QString& dataRoot)
{
    QString text;
    for (const QFileInfo& file : QDir(dataRoot + "/debug").entryInfoList(QDir::Files))
        text += readFile(file.filePath());
    return text;
}

}  // namespace

TEST(Program, HeadlessStopsCleanlyOnTerminateAndInterrupt)
{
    // Each signal gets its own temporary data root, so files left by the SIGTERM run cannot
    // satisfy the SIGINT checks.
    for (int signal : {SIGTERM, SIGINT}) {
        QTemporaryDir root;
        auto gateway = startGateway(root.path());
        QByteArray seen;
        ASSERT_TRUE(waitForOutput(*gateway, "running headless", seen)) << seen.toStdString();
        ::kill(static_cast<pid_t>(gateway->processId()), signal);
        ASSERT_TRUE(gateway->waitForFinished(20000));
        EXPECT_EQ(gateway->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(gateway->exitCode(), 0);
        const QString log = debugFileText(root.path());
        EXPECT_TRUE(log.contains("Program close")) << log.toStdString();
        EXPECT_TRUE(log.contains("Program Destroy"));
        // A clean stop leaves the order list and the German speech file on disk and removes the
        // lock file of the data root.
        EXPECT_TRUE(QFile::exists(root.path() + "/settings/Orderlist.dat"));
        EXPECT_TRUE(QFile::exists(root.path() + "/speech/DE.ini"));
        EXPECT_FALSE(QFile::exists(root.path() + "/korvel.lock"));
    }
}

// Both processes start on one root without waiting for each other; whichever finishes first must
// be the refused one.
TEST(Program, OfTwoStartsAtTheSameMomentExactlyOneRunsAndIsRaised)
{
    QTemporaryDir root;
    auto first = startGateway(root.path());
    auto second = startGateway(root.path());
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(second->waitForStarted());
    QElapsedTimer timer;
    timer.start();
    QProcess* ended = nullptr;
    // Waits 50 ms on each process in turn, because either one may be the one that loses.
    while (!ended && timer.elapsed() < 20000) {
        if (first->waitForFinished(50))
            ended = first.get();
        else if (second->waitForFinished(50))
            ended = second.get();
    }
    ASSERT_NE(ended, nullptr);
    QProcess* running = ended == first.get() ? second.get() : first.get();
    // The refused start exits with 2 and says on stderr that the program is already running.
    EXPECT_EQ(ended->exitCode(), 2);
    EXPECT_TRUE(ended->readAllStandardError().contains("Programm läuft schon"));
    ASSERT_EQ(running->state(), QProcess::Running);

    QString log;
    // Up to 200 polls of about 50 ms each, until the running instance logs the second start and
    // brings its window to the front.
    for (int i = 0; i < 200 && !log.contains("StartOnce:zweiter Start"); ++i) {
        running->waitForReadyRead(50);
        log = debugFileText(root.path());
    }
    EXPECT_TRUE(log.contains("Programm läuft schon->HALT")) << log.toStdString();
    EXPECT_TRUE(log.contains("StartOnce:zweiter Start, Fenster nach vorn"));
    running->terminate();
    EXPECT_TRUE(running->waitForFinished(20000));
}

TEST(Program, UnknownArgumentShowsTheUsage)
{
    QProcess gateway;
    // A misspelt option: the program prints its usage and exits with 1.
    gateway.start(kProgram, {"--headles"});
    ASSERT_TRUE(gateway.waitForFinished(20000));
    EXPECT_EQ(gateway.exitCode(), 1);
    EXPECT_TRUE(gateway.readAllStandardError().contains("Usage: Korvel"));
}
