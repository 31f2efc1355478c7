// The qualities for the data services come from the installed local database.
#include "database/LocalDatabase.h"
#include "database/Qualities.h"
#include "app/QualityLookup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;

TEST(QualityLookup, ConfiguredQualitiesAndNamesFromTheDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rvl.db"));
    // A fresh database is installed in a temporary directory. The lookup reaches it only through
    // the callback, so clearing open simulates a closed database.
    ASSERT_TRUE(installDatabaseIfMissing(path));
    SqliteDatabase db;
    ASSERT_TRUE(openDatabaseFile(db, path));
    bool open = true;
    DatabaseQualityLookup lookup([&]() -> SqliteDatabase* { return open ? &db : nullptr; });

    // The installed database lists qualities 011 to 015.
    EXPECT_EQ(lookup.QualityList(), QStringList({"011", "012", "013", "014", "015"}));
    // Before a designation is saved the name is empty, and so is the name of a quality not in the
    // list.
    EXPECT_EQ(lookup.QualityName(QStringLiteral("013")), "") << "a prepared name is only the number";
    ASSERT_TRUE(
        saveQualityDesignation(db, QStringLiteral("013"), {QStringLiteral("Motoröl 5W30"), QStringLiteral("4711")}));
    EXPECT_EQ(lookup.QualityName(QStringLiteral("013")), "Motoröl 5W30");
    EXPECT_EQ(lookup.QualityName(QStringLiteral("099")), "");

    // While the callback yields no database, both the list and the name come back empty.
    open = false;
    EXPECT_TRUE(lookup.QualityList().isEmpty());
    EXPECT_EQ(lookup.QualityName(QStringLiteral("013")), "");
}
