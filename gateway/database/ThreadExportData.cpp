#include "database/ThreadExportData.h"

#include "database/DbDateTime.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>

#include <atomic>

namespace korvel {

namespace {
std::atomic<int> runningThreads{0};
}

TExportDataThread::TExportDataThread(std::shared_ptr<DispensingWriter> writer, ExportDataTarget target)
    : writer_(std::move(writer)), target_(std::move(target)), context_(target_.mainThreadContext)
{
}

TExportDataThread::~TExportDataThread()
{
    wait();
    if (started_)
        --runningThreads;
}

void TExportDataThread::Daten(quint8 _Abgabestatus, const QString& _Adresse, const QString& _Abgabestelle,
                              double _Liter, const QString& _Quality, const QString& _Qualityname,
                              const QString& _SequenceNumber, const QString& _Auftrag, const QString& _Datum,
                              const QString& _Uhrzeit, const QString& _Bediener, const QString& _BedienerName)
{
    Abgabestatus = _Abgabestatus;
    Adresse = _Adresse;
    Abgabestelle = _Abgabestelle;
    Liter = _Liter;
    Quality = _Quality;
    Qualityname = _Qualityname;
    SequenceNumber = _SequenceNumber;
    Auftrag = _Auftrag;
    Datum = _Datum;
    Uhrzeit = _Uhrzeit;
    Bediener = _Bediener;
    BedienerName = _BedienerName;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    started_ = true;
    ++runningThreads;
    start();
}

int TExportDataThread::Running()
{
    return runningThreads.load();
}

bool TExportDataThread::WaitForAll(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (runningThreads.load() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return runningThreads.load() == 0;
}

DispensingRow TExportDataThread::RowFor(quint8 abgabestatus, const QString& adresse, const QString& abgabestelle,
                                        double liter, const QString& quality, const QString& qualityname,
                                        const QString& sequenceNumber, const QString& auftrag,
                                        const QDateTime& dDate, const QDateTime& dTime, const QString& bediener,
                                        const QString& bedienerName)
{
    DispensingRow row;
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
    return QStringLiteral("Export SQL-Data:ExportDataThread->T_DISPENSING_DATA:Auftragsnummer=") + row.ordernumber +
           QStringLiteral(" QualityNummer=") + row.productnumber + QStringLiteral(" QualityName=") +
           row.productname + QStringLiteral(" DispenserAdresse=") + row.dvx + QStringLiteral(" DispenserPoint=") +
           row.point + QStringLiteral(" DispenserPosition=") + row.sequenceNumber + QStringLiteral(" UserNummer=") +
           row.usernumber + QStringLiteral(" UserName=") + row.username + QStringLiteral(" AbgabeMenge=") +
           locale.toString(row.volume, 'g', 15) + QStringLiteral(" DispensingDate=") +
           locale.toString(row.dispensingDate, QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" DispensingTime=") +
           row.dispensingTime.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" AbgabeStatus=") +
           QString::number(abgabestatus) + QLatin1Char('=') + QLatin1String(status.text) +
           QStringLiteral("=Status=") + QString::number(status.code);
}

void TExportDataThread::onMainThread(const std::function<void()>& step)
{
    if (!step)
        return;
    QObject* context = context_.data();
    if (!context || context->thread() == QThread::currentThread()) {
        step();
        return;
    }
    QMetaObject::invokeMethod(context, step, Qt::BlockingQueuedConnection);
}

void TExportDataThread::run()
{
    const DbDateTime converted = ConvertToDBDateTime(Datum, Uhrzeit, Clock::now());
    const DispensingRow row = RowFor(Abgabestatus, Adresse, Abgabestelle, Liter, Quality, Qualityname,
                                     SequenceNumber, Auftrag, converted.date, converted.time, Bediener,
                                     BedienerName);
    const QString logLine = LogLineFor(Abgabestatus, row);
    onMainThread([this, &logLine] {
        if (target_.writeLog)
            target_.writeLog(logLine);
    });
    QString error;
    if (!writer_ || !writer_->insert(row, &error)) {
        // A lost billing record must at least be visible in the log.
        const QString failure = QStringLiteral("Export SQL-Data:ERROR insert failed: ") +
                                (writer_ ? error : QStringLiteral("database not open")) + QStringLiteral(" # ") +
                                logLine;
        onMainThread([this, &failure] {
            if (target_.writeLog)
                target_.writeLog(failure);
        });
    }
    onMainThread(target_.DatenAktualisieren);
}

} // namespace korvel
