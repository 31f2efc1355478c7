// The saved order lists: round trip, first start, unreadable files, and a crash while saving.

#include "OrderFixture.h"

#include "order/ListFileWriter.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <mutex>
#include <unistd.h>

using namespace korvel;
using namespace ordertest;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

std::vector<ListRowText> rowsOf(const ListView& list)
{
    std::vector<ListRowText> rows;
    for (const ListItem& item : list)
        rows.push_back({item.caption(), item.subItems()});
    return rows;
}

class OrderListFiles : public FormTest {
protected:
    void fillLists()
    {
        form.ListViewActiveOrders.add("25",
                                      {"4711", "12.12.2026 10:00:00", "0", "013", "1", "Meier", "A", "5", "3", "485"});
        form.ListViewActiveOrders.add(
            "112", {"4712", "12.12.2026 10:01:00", "3,25", "010", "2", "Jörg \"Jo\" Süß", "R", "12", "4", "UDP"});
        form.ListViewActiveOrders.add("", {"", "a\nb\\c", ""});
        form.ListViewKordalOrder.add(
            "7", {"192.168.2.50", "4711", "0003", "013", "4,000", "1", "2", "1", "12.12.2026 10:00:00", "UDP"});
    }

    // A second form reading the same folder, as after a restart.
    std::unique_ptr<TFormMain> restarted()
    {
        auto other = std::make_unique<TFormMain>();
        other->DirUserData = form.DirUserData;
        other->SetPorts({nullptr, nullptr, nullptr, &log, nullptr, nullptr});
        other->LoadOrderLists();
        return other;
    }

    QStringList setAside() const { return QDir(dir.path()).entryList({"*.unreadable-*"}, QDir::Files); }
};

TEST_F(OrderListFiles, RowsComeBackExactly)
{
    fillLists();
    ASSERT_TRUE(form.SaveOrderLists());
    const auto other = restarted();
    EXPECT_EQ(rowsOf(other->ListViewActiveOrders), rowsOf(form.ListViewActiveOrders));
    EXPECT_EQ(rowsOf(other->ListViewKordalOrder), rowsOf(form.ListViewKordalOrder));
    EXPECT_EQ(other->ListViewActiveOrders.count(), 3);
}

TEST_F(OrderListFiles, MissingFilesAreCreatedEmpty)
{
    form.ListViewActiveOrders.add("25", {"4711"});
    form.LoadOrderLists();
    EXPECT_TRUE(form.ListViewActiveOrders.isEmpty());
    for (const QString& path : {form.OrderListPath(), form.ExOrderListPath()}) {
        std::vector<ListRowText> rows{{"x", {}}};
        QString error;
        EXPECT_TRUE(ParseListRows(readAll(path), rows, &error)) << error.toStdString();
        EXPECT_TRUE(rows.empty());
    }
}

TEST_F(OrderListFiles, UnreadableFileIsReportedAndKept)
{
    const std::vector<QByteArray> unreadable = {
        "TPF0\x0bTListView",
        "{\"format\": \"Korvel list\", \"version\": 2, \"rows\": []}",
        "{\"format\": \"Korvel list\", \"version\": 1, \"rows\": [{\"caption\": 25, \"subItems\": []}]}",
        "{\"format\": \"Korvel list\", \"version\": 1, \"rows\": [{\"caption\": \"25\", \"subItems\": [1]}]}",
        "[]",
        ""};
    for (const QByteArray& content : unreadable) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        log.lines.clear();
        form.ListViewActiveOrders.clear();
        form.ListViewKordalOrder.clear();
        fillLists();
        ASSERT_TRUE(form.SaveOrderLists());
        writeAll(form.OrderListPath(), content);

        form.LoadOrderLists();

        EXPECT_TRUE(form.ListViewActiveOrders.isEmpty()) << content.toStdString();
        EXPECT_EQ(log.lines.filter("LoadOrderLists:" + form.OrderListPath() + ": ").size(), 1) << content.toStdString();
        // The next save writes a new list, the unreadable one stays for a person to look at.
        form.SaveOrderLists();
        ASSERT_EQ(setAside().size(), 1);
        EXPECT_EQ(readAll(dir.filePath(setAside()[0])), content);
        EXPECT_EQ(form.ListViewKordalOrder.count(), 1);
    }
}

// The disk refuses the new list (the file size limit stands in for a full disk).
TEST_F(OrderListFiles, FailedWriteIsReportedAndKeepsTheOldFile)
{
    fillLists();
    ASSERT_TRUE(form.SaveOrderLists());
    const QByteArray saved = readAll(form.OrderListPath());
    for (int i = 0; i < 200; ++i)
        form.ListViewActiveOrders.add(QString::number(100 + i), {"4711", "12.12.2026 10:00:00", "1,5", "R"});

    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    limited.rlim_cur = saved.size() + 64;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const bool written = form.SaveOrderLists();
    ::setrlimit(RLIMIT_FSIZE, &original);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(log.lines.filter("SaveOrderLists:").size(), 1);
    EXPECT_EQ(readAll(form.OrderListPath()), saved);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"ExOrderlist.dat", "Orderlist.dat", "Resultlist.dat", "Sentlist.dat"}));
}

// The process dies in the middle of writing the new list (its file size limit stops it):
// the last good file is still in place and complete.
TEST_F(OrderListFiles, CrashWhileSavingLeavesTheLastGoodFile)
{
    fillLists();
    ASSERT_TRUE(form.SaveOrderLists());
    const auto before = rowsOf(form.ListViewActiveOrders);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A form of its own: the lists are written on a thread, and a forked child has none.
        const auto writer = restarted();
        for (int i = 0; i < 200; ++i)
            writer->ListViewActiveOrders.add(QString::number(100 + i), {"4711", "12.12.2026 10:00:00", "1,5", "R"});
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        writer->SaveOrderLists();
        ::_exit(0);  // not reached: the write past the limit ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    const auto other = restarted();
    EXPECT_EQ(rowsOf(other->ListViewActiveOrders), before);
    EXPECT_TRUE(setAside().isEmpty());
}

// The writer thread: a waited save returns once it and the queued ones before it are on
// disk; a failure reaches the waiting caller or, for a queued save, the failure sink.
TEST(ListFileWriterTest, SavesLandInOrderAndFailuresReachWhoeverAsked)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("Orderlist.dat");
    writeAll(dir.filePath("not-a-folder"), "x");
    const QString unwritable = dir.filePath("not-a-folder/Orderlist.dat");
    std::mutex mutex;
    QStringList queuedFailures;
    ListFileWriter writer([&](const QString& error) {
        std::lock_guard lock(mutex);
        queuedFailures << error;
    });
    const auto save = [](const QString& path, const QString& caption) {
        return ListFileWriter::Save{path, "ListViewActiveOrders", {"POINT+GERÄT", "ORDER"}, {{caption, {"4711"}}}};
    };

    for (int i = 0; i < 50; ++i)
        writer.queue(save(list, QString::number(i)));
    QString error;
    ASSERT_TRUE(writer.write(save(list, "last"), &error)) << error.toStdString();
    std::vector<ListRowText> rows;
    ASSERT_TRUE(ParseListRows(readAll(list), rows, &error));
    EXPECT_EQ(rows, (std::vector<ListRowText>{{"last", {"4711"}}}));

    EXPECT_FALSE(writer.write(save(unwritable, "1"), &error));
    EXPECT_FALSE(error.isEmpty());
    writer.queue(save(unwritable, "2"));
    writer.waitForAll();
    std::lock_guard lock(mutex);
    EXPECT_EQ(queuedFailures.size(), 1);
}

}  // namespace
