#include "DatabaseFixture.h"

#include "database/DispensingGridModel.h"
#include "database/ThreadExportData.h"

#include <QCoreApplication>

using korvel::TExportDataThread;

namespace {

class ExportThread : public InstalledDatabase {
protected:
    void SetUp() override
    {
        InstalledDatabase::SetUp();
        writer = std::make_shared<korvel::DispensingWriter>();
        ASSERT_TRUE(writer->open(path()));
    }

    korvel::ExportDataTarget target()
    {
        return {&context, [this](const QString& line) { log << line; }, [this] { ++refreshes; }};
    }

    void store(quint8 status, double liter, const QString& order, const QString& datum = "311224")
    {
        auto* thread = new TExportDataThread(writer, target());
        thread->Daten(status, "0", "2", liter, "013", "Motoröl", "0001", order, datum, "0930", "7", "Hans");
    }

    void waitForThreads() { ASSERT_TRUE(TExportDataThread::WaitForAll(60000)); }

    QObject context;
    std::shared_ptr<korvel::DispensingWriter> writer;
    QStringList log;
    int refreshes = 0;
};

} // namespace

TEST_F(ExportThread, StoresStatusCodesAndTheOrderWithoutLeadingZeros)
{
    struct Case { quint8 status; double liter; const char* order; int code; const char* text; };
    const Case cases[] = {{3, 0.4, "00012345", 2, "WARNING"}, {3, 0.5, "2", 1, "OK"}, {5, 0.3, "3", 2, "WARNING"},
                          {4, 9.0, "4", 3, "BAD"},          {6, 0.1, "5", 1, "OK"}};
    for (const Case& c : cases) {
        store(c.status, c.liter, c.order);
        waitForThreads();
        SCOPED_TRACE(c.order);
        EXPECT_EQ(scalar("SELECT Ordernumber || '|' || Status || '|' || printf('%g', Volume) FROM T_DISPENSING_DATA "
                         "ORDER BY ID DESC LIMIT 1"),
                  QString("%1|%2|%3").arg(korvel::withoutLeadingZeros(c.order)).arg(c.code).arg(c.liter));
        EXPECT_TRUE(log.last().endsWith(QString("AbgabeStatus=%1=%2=Status=%3").arg(c.status).arg(c.text).arg(c.code)))
            << log.last().toStdString();
    }
    EXPECT_EQ(refreshes, 5);
    EXPECT_TRUE(log.first().startsWith("Export SQL-Data:ExportDataThread->T_DISPENSING_DATA:Auftragsnummer=12345 "
                                       "QualityNummer=013 QualityName=Motoröl DispenserAdresse=0 DispenserPoint=2 "
                                       "DispenserPosition=0001 UserNummer=7 UserName=Hans AbgabeMenge="))
        << log.first().toStdString();
    EXPECT_EQ(scalar("SELECT DVX || POINT || SequenceNumber || Usernumber || Username || Productnumber || Productname "
                     "|| DispensingDate || DispensingTime FROM T_DISPENSING_DATA WHERE Ordernumber = '12345'"),
              "020001" "7" "Hans" "013" "Motoröl" "2024-12-31" "09:30:00");
}

TEST_F(ExportThread, FailingInsertChangesNothingButIsLoggedAndStillRefreshes)
{
    exec("CREATE TRIGGER Full BEFORE INSERT ON T_DISPENSING_DATA BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    store(3, 1.0, "1");
    waitForThreads();
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA"), "0");
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith("Export SQL-Data:ERROR insert failed: disk is full # Export SQL-Data:"))
        << log[1].toStdString();
}

TEST_F(ExportThread, ManyThreadsAtOnceStoreEachRowExactlyOnceWhileTheGridReads)
{
    korvel::SqliteDatabase gridConnection;
    ASSERT_TRUE(gridConnection.open(path()));
    korvel::DispensingGridModel grid;
    grid.setDatabase(&gridConnection);
    korvel::ExportDataTarget t = target();
    t.DatenAktualisieren = [&] {
        ++refreshes;
        grid.refresh();
    };
    constexpr int kThreads = 50;
    for (int i = 1; i <= kThreads; ++i) {
        auto* thread = new TExportDataThread(writer, t);
        thread->Daten(3, "1", "1", 1.0, "013", "Motoröl", "0001", QString::number(i), "311224", "0930", "7", "Hans");
    }
    grid.open(korvel::DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix));
    waitForThreads();
    EXPECT_EQ(scalar("SELECT count(*) || '/' || count(DISTINCT Ordernumber) || '/' || min(CAST(Ordernumber AS INT)) "
                     "|| '/' || max(CAST(Ordernumber AS INT)) FROM T_DISPENSING_DATA"),
              "50/50/1/50");
    EXPECT_EQ(refreshes, kThreads);
    EXPECT_EQ(grid.rowCount(), kThreads);
    EXPECT_EQ(TExportDataThread::Running(), 0);
}

TEST_F(ExportThread, WithoutAnOpenDatabaseTheRecordIsLoggedAsLost)
{
    writer = std::make_shared<korvel::DispensingWriter>();
    store(3, 1.0, "1");
    waitForThreads();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith("Export SQL-Data:ERROR insert failed:")) << log[1].toStdString();
    EXPECT_EQ(refreshes, 1);
}
