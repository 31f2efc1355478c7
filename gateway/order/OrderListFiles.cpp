// The saved order lists: ListViewActiveOrders in "Orderlist.dat" (rows in state "R" are
// results the network has not yet received), ListViewKordalOrder in "ExOrderlist.dat" and
// ListViewReportedResults in "Resultlist.dat".

#include "order/FrmMain.h"

#include "order/ListFileFormat.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {

const QString ActiveOrdersName = QStringLiteral("ListViewActiveOrders");
const QString KordalOrdersName = QStringLiteral("ListViewKordalOrder");
const QString ReportedResultsName = QStringLiteral("ListViewReportedResults");

// A list holds a few hundred rows at most; anything far larger is no list of ours and is
// not worth holding in memory.
constexpr qint64 MaxListFileBytes = 64 * 1024 * 1024;

bool readFile(const QString& path, QByteArray& content, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.size() > MaxListFileBytes) {
        *error = QStringLiteral("file of %1 bytes is too large for a list").arg(file.size());
        return false;
    }
    content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::vector<ListRowText> rowsOf(const ListView& list)
{
    std::vector<ListRowText> rows;
    rows.reserve(list.count());
    for (const ListItem& item : list)
        rows.push_back({item.caption(), item.subItems()});
    return rows;
}

}  // namespace

QString TFormMain::OrderListPath() const
{
    return DirUserData + QStringLiteral("Orderlist.dat");
}

QString TFormMain::ExOrderListPath() const
{
    return DirUserData + QStringLiteral("ExOrderlist.dat");
}

QString TFormMain::ResultListPath() const
{
    return DirUserData + QStringLiteral("Resultlist.dat");
}

bool TFormMain::SaveOrderList(const QString& path, const QString& listName, const ListView& list)
{
    QString error;
    const QByteArray content = SerializeListRows(listName, list.columnHeaders(), rowsOf(list));
    // What is on disk already needs no second flush (saves run after every change).
    if (savedListContent_.value(path) == content && QFileInfo::exists(path))
        return true;
    if (AtomicFileWriter::write(path, content, &error)) {
        savedListContent_.insert(path, content);
        return true;
    }
    savedListContent_.remove(path);
    WriteLog(QStringLiteral("SaveOrderLists:") + error);
    return false;
}

bool TFormMain::SaveResultList()
{
    return SaveOrderList(ResultListPath(), ReportedResultsName, ListViewReportedResults);
}

bool TFormMain::SaveOrderLists()
{
    const bool reported = SaveResultList();
    const bool active = SaveOrderList(OrderListPath(), ActiveOrdersName, ListViewActiveOrders);
    const bool kordal = SaveOrderList(ExOrderListPath(), KordalOrdersName, ListViewKordalOrder);
    return reported && active && kordal;
}

void TFormMain::LoadOrderList(const QString& path, const QString& listName, ListView& list)
{
    list.clear();
    if (!QFileInfo::exists(path)) {
        SaveOrderList(path, listName, list);
        return;
    }
    QByteArray content;
    QString error;
    std::vector<ListRowText> rows;
    if (!readFile(path, content, &error) || !ParseListRows(content, rows, &error)) {
        WriteLog(QStringLiteral("LoadOrderLists:") + path + QStringLiteral(": ") + error);
        SetUnreadableListAside(path);
        return;
    }
    for (const ListRowText& row : rows)
        list.add(row.caption, row.subItems);
}

// The next save would overwrite the unreadable file; keep it for a person to look at.
void TFormMain::SetUnreadableListAside(const QString& path)
{
    const QString aside =
        path + QStringLiteral(".unreadable-") + Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (QFile::rename(path, aside))
        WriteLog(QStringLiteral("LoadOrderLists:kept as ") + aside);
    else
        WriteLog(QStringLiteral("LoadOrderLists:cannot keep ") + path + QStringLiteral(" as ") + aside);
}

// Both files exist from the form's creation on, empty; a file already there (perhaps with
// results still owed) is never touched here.
void TFormMain::CreateOrderListFiles()
{
    if (!QFileInfo::exists(OrderListPath()))
        SaveOrderList(OrderListPath(), ActiveOrdersName, ListViewActiveOrders);
    if (!QFileInfo::exists(ExOrderListPath()))
        SaveOrderList(ExOrderListPath(), KordalOrdersName, ListViewKordalOrder);
}

void TFormMain::LoadOrderLists()
{
    LoadOrderList(ResultListPath(), ReportedResultsName, ListViewReportedResults);
    LoadOrderList(OrderListPath(), ActiveOrdersName, ListViewActiveOrders);
    LoadOrderList(ExOrderListPath(), KordalOrdersName, ListViewKordalOrder);
}

}  // namespace korvel
