#pragma once
// TExportDataThread: stores one finished dispensing in T_DISPENSING_DATA on a worker
// thread, then has the main thread refresh the data grid. One thread per dispensing;
// it deletes itself when done.
//
// The log line before the insert and the refresh after it run on the main thread (the
// thread waits for them). The insert goes through the shared DispensingWriter, which
// serves one thread at a time, so any number of threads may run at once.

#include "database/DispensingWriter.h"

#include <QDateTime>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

namespace korvel {

// What the thread needs from the main form.
struct ExportDataTarget {
    QObject* mainThreadContext = nullptr;  // an object living on the main thread
    std::function<void(const QString&)> writeLog;
    std::function<void()> DatenAktualisieren;
};

class TExportDataThread : public QThread {
    Q_OBJECT
public:
    TExportDataThread(std::shared_ptr<DispensingWriter> writer, ExportDataTarget target);
    ~TExportDataThread() override;

    // Copies the values, arranges for the thread to delete itself and starts it.
    void Daten(quint8 _Abgabestatus, const QString& _Adresse, const QString& _Abgabestelle, double _Liter,
               const QString& _Quality, const QString& _Qualityname, const QString& _SequenceNumber,
               const QString& _Auftrag, const QString& _Datum, const QString& _Uhrzeit, const QString& _Bediener,
               const QString& _BedienerName);

    // Threads started and not yet deleted.
    static int Running();
    // Processes events (the threads' hand-overs) until every thread has finished or the
    // time is up; for closing the program without losing a record. True when all are done.
    static bool WaitForAll(int timeoutMs);

    // The row and the log line the values give; pure, for the thread and for tests.
    static DispensingRow RowFor(quint8 abgabestatus, const QString& adresse, const QString& abgabestelle,
                                double liter, const QString& quality, const QString& qualityname,
                                const QString& sequenceNumber, const QString& auftrag, const QDateTime& dDate,
                                const QDateTime& dTime, const QString& bediener, const QString& bedienerName);
    static QString LogLineFor(quint8 abgabestatus, const DispensingRow& row);

protected:
    void run() override;

private:
    void onMainThread(const std::function<void()>& step);

    std::shared_ptr<DispensingWriter> writer_;
    ExportDataTarget target_;
    QPointer<QObject> context_;
    bool started_ = false;

    quint8 Abgabestatus = 0;
    QString Adresse;
    QString Abgabestelle;
    QString Quality;
    QString Qualityname;
    QString SequenceNumber;
    QString Auftrag;
    QString Datum;
    QString Uhrzeit;
    QString Bediener;
    QString BedienerName;
    double Liter = 0.0;
};

} // namespace korvel
