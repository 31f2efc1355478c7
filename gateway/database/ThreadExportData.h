#pragma once
// TExportDataThread: the one storage worker. Finished dispensings are queued from the main
// thread and inserted into T_DISPENSING_DATA one after the other on a thread of its own;
// the main thread only builds the row and queues it.
//
// Stored once: the insert keeps one row per dispensing identity (device, point, order, date,
// time, end mark), so a device that reports the same end again (it was not cleared before a kill)
// is recognised, and whenStored runs for it as for a new row.
//
// whenStored runs on the main thread (in the context object's thread) once the record is
// durable:
//   - committed in rvl.db (synchronous=FULL), or found there already; or
//   - when the insert fails or the database is not open: written to the spool file (atomic
//     rewrite, flushed) beside the saved lists. The spool is retried every few seconds and
//     replayed into the database at the next start; a row leaves it only once stored.
// When neither the database nor the spool can take the record, whenStored does not run: the
// device is not cleared and reports again, so the record is not lost either way.
//
// Stop() (the form's close) lets the worker finish the queue, then joins it. Callbacks still
// queued for a context object that is gone are dropped by Qt.

#include "database/DispensingWriter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel {

// What the worker needs from the main form.
struct ExportDataTarget {
    QObject* mainThreadContext = nullptr;  // an object living on the main thread
    std::function<void(const QString&)> writeLog;
    std::function<void()> DatenAktualisieren;
};

class TExportDataThread {
public:
    // spoolPath: where records wait that the database could not take.
    TExportDataThread(std::shared_ptr<DispensingWriter> writer, ExportDataTarget target, QString spoolPath);
    ~TExportDataThread();
    TExportDataThread(const TExportDataThread&) = delete;
    TExportDataThread& operator=(const TExportDataThread&) = delete;

    // Queues one dispensing (never waits for the disk).
    void Daten(quint8 _Abgabestatus, const QString& _Adresse, const QString& _Abgabestelle, double _Liter,
               const QString& _Quality, const QString& _Qualityname, const QString& _SequenceNumber,
               const QString& _Auftrag, const QString& _Datum, const QString& _Uhrzeit, const QString& _Bediener,
               const QString& _BedienerName, std::function<void()> whenStored = {}, const QString& endIdent = {});

    // Records queued or spooled and not yet in the database.
    int Pending() const;
    // Processes main-thread events until nothing is pending or the time is up.
    bool WaitForAll(int timeoutMs);
    // Finishes the queue, then ends the thread. Spooled records stay in the spool.
    void Stop();

    static constexpr int RetryIntervalMs = 5000;
    // How long spooled records wait between tries (tests shorten it).
    void SetRetryInterval(int ms) { retryMs_.store(ms); }

    // The row and the log line the values give; pure, for the worker and for tests.
    static DispensingRow RowFor(quint8 abgabestatus, const QString& adresse, const QString& abgabestelle, double liter,
                                const QString& quality, const QString& qualityname, const QString& sequenceNumber,
                                const QString& auftrag, const QDateTime& dDate, const QDateTime& dTime,
                                const QString& bediener, const QString& bedienerName);
    static QString LogLineFor(quint8 abgabestatus, const DispensingRow& row);

private:
    struct Job {
        DispensingRow row;
        QString logLine;
        std::function<void()> whenStored;
    };

    void run();
    void storeQueued(Job job);
    void retrySpooled();
    bool writeSpool(QString* error);
    void loadSpool();
    void onMainThread(std::function<void()> step);
    void log(const QString& line);

    std::shared_ptr<DispensingWriter> writer_;
    ExportDataTarget target_;
    QPointer<QObject> context_;
    QString spoolPath_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    struct Spooled {
        DispensingRow row;
        std::function<void()> whenStored;  // still owed when the spool could not be written
    };
    std::vector<Spooled> spooled_;  // the worker's own: waiting for the database (in the spool file)
    std::atomic<int> spooledCount_{0};
    int busy_ = 0;  // a job taken from the queue, not yet finished
    bool stopping_ = false;
    std::atomic<int> retryMs_{RetryIntervalMs};
    std::thread thread_;
};

// The spool file's content and back (the saved-list layout), for the worker and tests.
QByteArray SerializeSpool(const std::vector<DispensingRow>& rows);
bool ParseSpool(const QByteArray& content, std::vector<DispensingRow>& rows, QString* error);

}  // namespace korvel
