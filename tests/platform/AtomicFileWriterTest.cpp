/*
 * Checks that both writers replace a file's whole content, create missing parent folders, leave no
 * side file behind, keep the old content when a write is abandoned, and report targets that cannot
 * be written. The writers table lets one test body run against write and replace, and SCOPED_TRACE
 * names the writer that failed.
 */
#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

using korvel::AtomicFileWriter;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A marker instead of empty data, so a missing file never equals an expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString& folder)
{
    // Hidden is included so that a leftover dot-named temporary file would show in the listing and
    // fail the comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The durable write and the replacement that does not wait for the disk.
using Writer = bool (*)(const QString&, const QByteArray&, QString*);
// Lambdas without captures convert to the plain Writer pointer; inside them the byte-array
// overload of write is chosen, since write also takes a callback.
const std::pair<const char*, Writer> writers[] = {
    {"write", [](const QString& p, const QByteArray& c, QString* e) { return AtomicFileWriter::write(p, c, e); }},
    {"replace", [](const QString& p, const QByteArray& c, QString* e) { return AtomicFileWriter::replace(p, c, e); }}};

}  // namespace

TEST(AtomicFileWriter, ReplacesContentAndLeavesNoTemporaryFile)
{
    for (const auto& [name, writeFile] : writers) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        // Neither folder exists yet, so the first write has to create both.
        const QString path = dir.filePath("new/folder/Orderlist.dat");
        ASSERT_TRUE(writeFile(path, "first", nullptr));
        // Twelve bytes with an embedded NUL; a writer that stopped at the first NUL would leave
        // only "second".
        ASSERT_TRUE(writeFile(path, QByteArray("second\0bytes", 12), nullptr));
        EXPECT_EQ(readFile(path), QByteArray("second\0bytes", 12));
        EXPECT_EQ(filesIn(dir.filePath("new/folder")), QStringList{"Orderlist.dat"});
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOther) << "as readable as any file of the folder";
    }
}

TEST(AtomicFileWriter, AbandonedWriteKeepsTheOldContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orderlist.dat");
    ASSERT_TRUE(AtomicFileWriter::write(path, "old content"));
    QString error;
    // The callback form: the writer hands the callback a device to fill, and a false return
    // abandons the write.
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
    // The half-written temporary file must be gone as well.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"Orderlist.dat"});
}

TEST(AtomicFileWriter, ReportsAnImpossibleTarget)
{
    for (const auto& [name, writeFile] : writers) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        // A plain file named plain makes plain/child.ini impossible, because its parent is not a
        // folder.
        ASSERT_TRUE(AtomicFileWriter::write(dir.filePath("plain"), "x"));
        QString error;
        EXPECT_FALSE(writeFile(dir.filePath("plain/child.ini"), "y", &error));
        EXPECT_FALSE(error.isEmpty());
        error.clear();
        EXPECT_FALSE(writeFile(dir.path(), "y", &error));  // a folder cannot be replaced
        EXPECT_FALSE(error.isEmpty());
        // Neither failure leaves anything beside plain.
        EXPECT_EQ(filesIn(dir.path()), QStringList{"plain"});
    }
}
