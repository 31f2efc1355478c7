#pragma once
// A freshly installed database in a temporary folder, opened.

#include "database/LocalDatabase.h"
#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

class InstalledDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QString error;
        ASSERT_TRUE(korvel::installDatabaseIfMissing(path(), &error)) << error.toStdString();
        ASSERT_TRUE(db.open(path(), korvel::SqliteDatabase::OpenMode::ReadWrite, &error)) << error.toStdString();
    }

    QString path() const { return folder.filePath(QStringLiteral("rvl.db")); }

    // One value of a query without parameters, as text.
    QString scalar(const QString& sql)
    {
        korvel::SqliteStatement s = db.prepare(sql);
        return s.step() == korvel::SqliteStatement::Step::Row ? s.text(0) : QStringLiteral("<none>");
    }

    void exec(const QString& sql)
    {
        QString error;
        ASSERT_TRUE(db.executeScript(sql, &error)) << error.toStdString();
    }

    QTemporaryDir folder;
    korvel::SqliteDatabase db;
};
