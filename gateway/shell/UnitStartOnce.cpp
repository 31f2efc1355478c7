#include "shell/UnitStartOnce.h"

#include "shell/Unit_Console.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace korvel {

namespace {

constexpr int kRaiseWaitMs = 2000;  // a running gateway answers at once; a hung one is not waited for
constexpr int kRetryMs = 50;
const QByteArray kRaiseRequest = "raise\n";

}  // namespace

StartOnce::StartOnce(const QString& dataRoot, QObject* parent)
    : QObject(parent)
    , dataRoot_(dataRoot)
    , lock_(QDir(dataRoot).filePath(QStringLiteral("korvel.lock")))
{
    // Stale only when its process is gone, never by age: a gateway runs for months.
    lock_.setStaleLockTime(0);
}

StartOnce::~StartOnce() = default;

QString StartOnce::serverName(const QString& dataRoot)
{
    const QByteArray root = QDir(dataRoot).canonicalPath().toUtf8();
    return QStringLiteral("korvel-") +
           QString::fromLatin1(QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(16));
}

bool StartOnce::acquire()
{
    if (!QDir().mkpath(dataRoot_)) {
        error_ = QStringLiteral("cannot create the data root %1").arg(dataRoot_);
        return false;
    }
    if (lock_.tryLock(0)) {
        listen();
        return true;
    }
    if (lock_.error() == QLockFile::LockFailedError) {
        askRunningToRaise();
        return false;
    }
    error_ = QStringLiteral("cannot create the lock file in %1").arg(dataRoot_);
    return false;
}

void StartOnce::listen()
{
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(dataRoot_);
    // We hold the lock, so a socket left under this name is from a gateway that died.
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
        return;  // the gateway runs; only the raising of its window is lost
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            serve(socket);
    });
}

void StartOnce::serve(QLocalSocket* socket)
{
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        WriteLog(QStringLiteral("StartOnce:Verbindung ohne Anfrage getrennt"));
        socket->disconnectFromServer();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
        idle->stop();
        if (socket->readAll().startsWith(kRaiseRequest.trimmed()))
            emit raiseRequested();
        socket->disconnectFromServer();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    idle->start(idleClientMs_);
}

void StartOnce::askRunningToRaise()
{
    // The runner listens a moment after taking the lock; a start in that moment tries again.
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(serverName(dataRoot_));
        if (socket.waitForConnected(kRaiseWaitMs))
            break;
        if (waited.elapsed() >= kRaiseWaitMs)
            return;
        QThread::msleep(kRetryMs);
    }
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kRaiseWaitMs);
    socket.disconnectFromServer();
}

}  // namespace korvel
