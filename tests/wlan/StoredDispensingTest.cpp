// The database's answer to "is this WLAN dispensing stored already?": one stored row, and
// the reports that are the same dispensing or another one.
#include "database/LocalDatabase.h"
#include "database/StoredDispensing.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;

TEST(StoredDispensing, MatchesTheSameDispensingOnly)
{
    QTemporaryDir dir;
    // A fresh file in a temporary folder, created with the full schema, so each run starts from a
    // known single row.
    SqliteDatabase db;
    QString error;
    ASSERT_TRUE(db.open(dir.filePath("rvl.db"), SqliteDatabase::OpenMode::ReadWriteCreate, &error));
    ASSERT_TRUE(db.executeScript(databaseSchema(), &error)) << error.toStdString();
    // The stored row has its time without seconds, 15:04:00, and its volume in litres, 5.25.
    ASSERT_TRUE(db.executeScript("INSERT INTO T_DISPENSING_DATA (Ordernumber, DVX, POINT, Volume, DispensingDate, "
                                 "DispensingTime) VALUES ('12345', '4711', '2', 5.25, '2026-12-10', '15:04:00');",
                                 &error))
        << error.toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        const char *unit, *point, *order, *date, *time;
        double litres;
        bool stored;
    } cases[] = {
        {"the same report", "4711", "2", "12345", "101226", "150405", 5.25, true},
        {"order with the unit's zeros", "4711", "2", "00000012345", "101226", "150405", 5.25, true},
        {"other quantity", "4711", "2", "12345", "101226", "150405", 5.5, false},
        {"other point", "4711", "3", "12345", "101226", "150405", 5.25, false},
        {"other unit", "4712", "2", "12345", "101226", "150405", 5.25, false},
        {"other minute", "4711", "2", "12345", "101226", "150505", 5.25, false},
        {"other day", "4711", "2", "12345", "111226", "150405", 5.25, false},
        {"time that is no time", "4711", "2", "12345", "101226", "xx", 5.25, false},
    };
    // Reports carry the date as ddMMyy and the time as hhmmss. 150405 still matches 15:04:00, so
    // seconds are not compared, while 150505 is another minute and does not match. An order padded
    // with zeros matches 12345.
    for (const auto& c : cases)
        EXPECT_EQ(DispensingAlreadyStored(db, c.unit, c.point, c.order, c.date, c.time, c.litres, now), c.stored)
            << c.name;
}
