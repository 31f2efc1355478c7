#pragma once
// One running gateway per data root: a lock file in the data root decides who runs
// (atomic, freed by the system when the holder dies); the runner listens on a local
// socket so that a second start can ask it to raise its window before ending.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace korvel {

class StartOnce : public QObject {
    Q_OBJECT
public:
    explicit StartOnce(const QString& dataRoot, QObject* parent = nullptr);
    ~StartOnce() override;

    // True when this process is the one that runs. False when another holds the data
    // root (that one has been asked to raise its window) or the lock cannot be made
    // (then error() says why).
    bool acquire();
    QString error() const { return error_; }

    // Name of the local socket for the data root.
    static QString serverName(const QString& dataRoot);

    // A client that has sent nothing after this long is disconnected; otherwise any
    // local process could hold connections open for ever.
    static constexpr int kIdleClientMs = 5000;
    void setIdleClientTimeout(int ms) { idleClientMs_ = ms; }

signals:
    void raiseRequested();

private:
    void listen();
    void serve(class QLocalSocket* socket);
    void askRunningToRaise();

    QString dataRoot_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    QString error_;
    int idleClientMs_ = kIdleClientMs;
};

}  // namespace korvel
