#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvel::AtomicFileWriter;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(AtomicFileWriter, ReplacesContentAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new/folder/Orderlist.dat");
    ASSERT_TRUE(AtomicFileWriter::write(path, "first"));
    ASSERT_TRUE(AtomicFileWriter::write(path, QByteArray("second\0bytes", 12)));
    EXPECT_EQ(readFile(path), QByteArray("second\0bytes", 12));
    EXPECT_EQ(filesIn(dir.filePath("new/folder")), QStringList{"Orderlist.dat"});
}

TEST(AtomicFileWriter, AbandonedWriteKeepsTheOldContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orderlist.dat");
    ASSERT_TRUE(AtomicFileWriter::write(path, "old content"));
    QString error;
    bool ok = AtomicFileWriter::write(
        path,
        [](QIODevice& out) {
            out.write("half of the new");
            return false;  // e.g. the serialiser hit an error midway
        },
        &error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains("Orderlist.dat"));
    EXPECT_EQ(readFile(path), "old content");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"Orderlist.dat"});
}

TEST(AtomicFileWriter, ReportsAnImpossibleTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(AtomicFileWriter::write(dir.filePath("plain"), "x"));
    QString error;
    EXPECT_FALSE(AtomicFileWriter::write(dir.filePath("plain/child.ini"), "y", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(AtomicFileWriter::write(dir.path(), "y", &error));  // a folder cannot be replaced
    EXPECT_EQ(filesIn(dir.path()), QStringList{"plain"});
}
