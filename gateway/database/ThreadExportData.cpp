/*
 * Stores finished dispensings in the database on a worker thread and keeps a spool file for rows
 * the database refuses. Daten builds the row and log line on the caller's thread and queues a Job
 * under the mutex. run pops jobs; storeQueued either stores each one through the writer or appends
 * it to spooled_ and rewrites the spool, and retrySpooled replays spooled rows on a timer.
 * Callbacks and log lines reach the main thread only through onMainThread. SerializeSpool and
 * ParseSpool convert rows to and from the saved-list text layout.
 */
#include "database/ThreadExportData.h"

#include "database/DbDateTime.h"
#include "order/ListFileFormat.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QThread>

namespace korvel {

namespace {

const QString SpoolListName = QStringLiteral("T_DISPENSING_DATA spool");
// This column order fixes each field's index in spoolRow and rowOfSpool: Ordernumber is the
// caption, and the rest are sub-items 0 to 11.
const QStringList SpoolColumns = {
    QStringLiteral("Ordernumber"), QStringLiteral("Productnumber"),  QStringLiteral("Productname"),
    QStringLiteral("DVX"),         QStringLiteral("POINT"),          QStringLiteral("SequenceNumber"),
    QStringLiteral("Usernumber"),  QStringLiteral("Username"),       QStringLiteral("Volume"),
    QStringLiteral("Status"),      QStringLiteral("DispensingDate"), QStringLiteral("DispensingTime"),
    QStringLiteral("EndIdent")};

ListRowText spoolRow(const DispensingRow& row)
{
    // Volume is written with 17 significant digits so the double reads back exactly; date and time
    // use the SQL formats that rowOfSpool parses.
    return {row.ordernumber,
            {row.productnumber, row.productname, row.dvx, row.point, row.sequenceNumber, row.usernumber, row.username,
             QString::number(row.volume, 'g', 17), QString::number(row.status),
             row.dispensingDate.toString(QString::fromLatin1(kSqlDateFormat)),
             row.dispensingTime.toString(QString::fromLatin1(kSqlTimeFormat)), row.endIdent}};
}

bool rowOfSpool(const ListRowText& text, DispensingRow& row)
{
    // A spool written before the end mark existed lacks its column.
    if (text.subItems.size() != SpoolColumns.size() - 1 && text.subItems.size() != SpoolColumns.size() - 2)
        return false;
    // With 13 columns, a current row has 12 sub-items and an older one 11. Indexes 0 to 10 are
    // therefore always present, and only the end mark needs a size check.
    const QStringList& s = text.subItems;
    bool volumeOk = false;
    bool statusOk = false;
    row.ordernumber = text.caption;
    row.productnumber = s[0];
    row.productname = s[1];
    row.dvx = s[2];
    row.point = s[3];
    row.sequenceNumber = s[4];
    row.usernumber = s[5];
    row.username = s[6];
    row.volume = s[7].toDouble(&volumeOk);
    row.status = s[8].toInt(&statusOk);
    row.dispensingDate = QDate::fromString(s[9], QString::fromLatin1(kSqlDateFormat));
    row.dispensingTime = QTime::fromString(s[10], QString::fromLatin1(kSqlTimeFormat));
    row.endIdent = s.size() > 11 ? s[11] : QString();
    // A row is accepted only if volume and status parse as numbers and date and time are valid;
    // text fields are taken as they stand.
    return volumeOk && statusOk && row.dispensingDate.isValid() && row.dispensingTime.isValid();
}

}  // namespace

QByteArray SerializeSpool(const std::vector<DispensingRow>& rows)
{
    std::vector<ListRowText> texts;
    texts.reserve(rows.size());
    for (const DispensingRow& row : rows)
        texts.push_back(spoolRow(row));
    return SerializeListRows(SpoolListName, SpoolColumns, texts);
}

// All or nothing: at the first unreadable row the output is cleared, and the error names that
// row's order.
bool ParseSpool(const QByteArray& content, std::vector<DispensingRow>& rows, QString* error)
{
    std::vector<ListRowText> texts;
    if (!ParseListRows(content, texts, error))
        return false;
    for (const ListRowText& text : texts) {
        DispensingRow row;
        if (!rowOfSpool(text, row)) {
            if (error)
                *error = QStringLiteral("unreadable spool row for order ") + text.caption;
            rows.clear();
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

TExportDataThread::TExportDataThread(std::shared_ptr<DispensingWriter> writer, ExportDataTarget target,
                                     QString spoolPath)
    : writer_(std::move(writer))
    , target_(std::move(target))
    , context_(target_.mainThreadContext)
    , spoolPath_(std::move(spoolPath))
{
    // The spool is loaded before the thread starts, so spooled_ needs no lock here. context_ is
    // initialised before this call, which log() relies on.
    loadSpool();
    thread_ = std::thread([this] { run(); });
}

TExportDataThread::~TExportDataThread()
{
    Stop();
}

void TExportDataThread::Daten(quint8 _Abgabestatus, const QString& _Adresse, const QString& _Abgabestelle,
                              double _Liter, const QString& _Quality, const QString& _Qualityname,
                              const QString& _SequenceNumber, const QString& _Auftrag, const QString& _Datum,
                              const QString& _Uhrzeit, const QString& _Bediener, const QString& _BedienerName,
                              std::function<void()> whenStored, const QString& endIdent)
{
    // Date and time are converted here on the caller's thread, against the current clock, before
    // the job is queued.
    const DbDateTime converted = ConvertToDBDateTime(_Datum, _Uhrzeit, Clock::now());
    Job job;
    job.row = RowFor(_Abgabestatus, _Adresse, _Abgabestelle, _Liter, _Quality, _Qualityname, _SequenceNumber, _Auftrag,
                     converted.date, converted.time, _Bediener, _BedienerName);
    job.row.endIdent = endIdent;
    job.logLine = LogLineFor(_Abgabestatus, job.row);
    job.whenStored = std::move(whenStored);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

int TExportDataThread::Pending() const
{
    std::lock_guard lock(mutex_);
    // busy_ keeps a job counted while it is out of the queue being stored. storeQueued updates
    // spooledCount_ before busy_ drops, so a record moving into the spool never lets the count
    // reach zero: one failing job reads 1, then briefly 2, then 1.
    return int(queue_.size()) + busy_ + spooledCount_.load();
}

bool TExportDataThread::WaitForAll(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (Pending() > 0 && !deadline.hasExpired()) {
        wake_.notify_one();
        // Main-thread events are processed so the queued whenStored and refresh callbacks actually
        // run. The notify cuts short a retry wait, so spooled rows are tried again at once.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return Pending() == 0;
}

void TExportDataThread::Stop()
{
    {
        std::lock_guard lock(mutex_);
        // Once the thread has been joined, a repeat call returns here. After the first call,
        // stopping_ makes run() leave as soon as the queue is empty.
        if (stopping_ && !thread_.joinable())
            return;
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

DispensingRow TExportDataThread::RowFor(quint8 abgabestatus, const QString& adresse, const QString& abgabestelle,
                                        double liter, const QString& quality, const QString& qualityname,
                                        const QString& sequenceNumber, const QString& auftrag, const QDateTime& dDate,
                                        const QDateTime& dTime, const QString& bediener, const QString& bedienerName)
{
    DispensingRow row;
    // Leading zeros are dropped, matching the second order form that DispensingAlreadyStored looks
    // for.
    row.ordernumber = withoutLeadingZeros(auftrag);
    row.productnumber = quality;
    row.productname = qualityname;
    row.dvx = adresse;
    row.point = abgabestelle;
    row.sequenceNumber = sequenceNumber;
    row.usernumber = bediener;
    row.username = bedienerName;
    row.volume = liter;
    row.status = dispensingStatus(abgabestatus, liter).code;
    row.dispensingDate = dDate.date();
    row.dispensingTime = dTime.time();
    return row;
}

QString TExportDataThread::LogLineFor(quint8 abgabestatus, const DispensingRow& row)
{
    const DispensingStatus status = dispensingStatus(abgabestatus, row.volume);
    const QLocale locale;
    // Volume and date follow the system locale here, unlike the spool's fixed formats. The
    // reported status is logged as its number, its text and its stored code.
    return QStringLiteral("Export SQL-Data:ExportDataThread->T_DISPENSING_DATA:Auftragsnummer=") + row.ordernumber +
           QStringLiteral(" QualityNummer=") + row.productnumber + QStringLiteral(" QualityName=") + row.productname +
           QStringLiteral(" DispenserAdresse=") + row.dvx + QStringLiteral(" DispenserPoint=") + row.point +
           QStringLiteral(" DispenserPosition=") + row.sequenceNumber + QStringLiteral(" UserNummer=") +
           row.usernumber + QStringLiteral(" UserName=") + row.username + QStringLiteral(" AbgabeMenge=") +
           locale.toString(row.volume, 'g', 15) + QStringLiteral(" DispensingDate=") +
           locale.toString(row.dispensingDate, QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" DispensingTime=") +
           row.dispensingTime.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" AbgabeStatus=") +
           QString::number(abgabestatus) + QLatin1Char('=') + QLatin1String(status.text) + QStringLiteral("=Status=") +
           QString::number(status.code);
}

void TExportDataThread::onMainThread(std::function<void()> step)
{
    if (!step)
        return;
    // context_ is a QPointer, so it reads null once the object is deleted, and the step is then
    // dropped.
    QObject* context = context_.data();
    if (!context)
        return;  // the form is gone: nobody is left to tell
    // A queued invocation runs the step in the context object's thread on a later event-loop pass,
    // never inside the worker.
    QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

void TExportDataThread::log(const QString& line)
{
    if (target_.writeLog)
        onMainThread([writeLog = target_.writeLog, line] { writeLog(line); });
}

// The lock guards the queue only; the spool belongs to this thread, so a slow disk never
// holds up the main thread's Daten().
void TExportDataThread::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Queued jobs are handled before the stop check, so Stop() lets every queued job be stored
        // or spooled before the thread ends.
        if (!queue_.empty()) {
            Job job = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            // The lock is released during the store so Daten() can keep queueing while the
            // database or disk is slow.
            storeQueued(std::move(job));
            lock.lock();
            --busy_;
            continue;
        }
        if (stopping_)
            return;
        if (!spooled_.empty()) {
            lock.unlock();
            retrySpooled();
            lock.lock();
            // Waits the retry interval unless new work or a stop arrived during the retry; any
            // notify ends the wait early.
            if (!spooled_.empty() && queue_.empty() && !stopping_)
                wake_.wait_for(lock, std::chrono::milliseconds(retryMs_.load()));
            continue;
        }
        // With nothing queued or spooled, the worker sleeps until Daten, Stop or WaitForAll
        // notifies it.
        wake_.wait(lock);
    }
}

void TExportDataThread::storeQueued(Job job)
{
    log(job.logLine);
    QString error;
    // insertOnce reports stored, already stored or failed; with no writer, the job goes straight
    // to the spool.
    const StoreOutcome outcome = writer_ ? writer_->insertOnce(job.row, &error) : StoreOutcome::Failed;
    if (!writer_)
        error = QStringLiteral("database not open");
    if (outcome != StoreOutcome::Failed) {
        if (outcome == StoreOutcome::AlreadyStored)
            log(QStringLiteral("Export SQL-Data:schon gespeichert # ") + job.logLine);
        onMainThread(std::move(job.whenStored));
        onMainThread(target_.DatenAktualisieren);
        return;
    }
    // The callback moves into the spooled entry. It runs from writeSpool once the file holds the
    // row, or later when the row is stored.
    spooled_.push_back({job.row, std::move(job.whenStored)});
    spooledCount_.store(int(spooled_.size()));
    QString spoolError;
    const bool spooled = writeSpool(&spoolError);
    log(QStringLiteral("Export SQL-Data:ERROR insert failed: ") + error +
        (spooled ? QStringLiteral(" (spooled)") : QStringLiteral(" (spool failed: ") + spoolError + u')') +
        QStringLiteral(" # ") + job.logLine);
    onMainThread(target_.DatenAktualisieren);
}

void TExportDataThread::retrySpooled()
{
    std::vector<Spooled> still;
    std::vector<std::function<void()>> stored;
    // Each spooled row gets one insert per pass. A stored row hands back any callback still owed,
    // which is empty if writeSpool already ran it.
    for (Spooled& entry : spooled_) {
        if (writer_ && writer_->insertOnce(entry.row) != StoreOutcome::Failed)
            stored.push_back(std::move(entry.whenStored));
        else
            still.push_back(std::move(entry));
    }
    spooled_ = std::move(still);
    // When nothing was stored the file is already current, so it is not rewritten.
    if (stored.empty())
        return;
    QString error;
    if (!writeSpool(&error))
        log(QStringLiteral("Export SQL-Data:spool:") + error);
    spooledCount_.store(int(spooled_.size()));
    log(QStringLiteral("Export SQL-Data:%1 gespoolte Abgaben gespeichert").arg(stored.size()));
    for (auto& whenStored : stored)
        onMainThread(std::move(whenStored));
    onMainThread(target_.DatenAktualisieren);
}

// On success every record in the spool is safe: their owed callbacks run.
bool TExportDataThread::writeSpool(QString* error)
{
    if (spoolPath_.isEmpty()) {
        if (error)
            *error = QStringLiteral("no spool file");
        return false;
    }
    // An empty list deletes the file rather than writing an empty one; the result of the removal
    // is not checked.
    if (spooled_.empty()) {
        QFile::remove(spoolPath_);
        return true;
    }
    std::vector<DispensingRow> rows;
    for (const Spooled& entry : spooled_)
        rows.push_back(entry.row);
    if (!AtomicFileWriter::write(spoolPath_, SerializeSpool(rows), error))
        return false;
    // std::exchange leaves each entry's callback empty, so every callback is posted at most once.
    for (Spooled& entry : spooled_)
        onMainThread(std::exchange(entry.whenStored, {}));
    return true;
}

void TExportDataThread::loadSpool()
{
    QFile file(spoolPath_);
    if (spoolPath_.isEmpty() || !file.exists())
        return;
    std::vector<DispensingRow> rows;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !ParseSpool(file.readAll(), rows, &error)) {
        log(QStringLiteral("Export SQL-Data:spool unreadable, kept: ") + spoolPath_ + u' ' + error);
        // From here on, every spool write and removal uses the .next path.
        spoolPath_ += QStringLiteral(".next");  // never overwrite what a person must look at
        return;
    }
    // Loaded rows carry no callback; they only wait to be replayed into the database.
    for (const DispensingRow& row : rows)
        spooled_.push_back({row, {}});
    spooledCount_.store(int(spooled_.size()));
    log(QStringLiteral("Export SQL-Data:%1 gespoolte Abgaben zu speichern").arg(rows.size()));
}

}  // namespace korvel
