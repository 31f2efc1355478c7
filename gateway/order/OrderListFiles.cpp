// The saved order lists: ListViewActiveOrders in "Orderlist.dat" (rows in state "R" are
// results the network has not yet received), ListViewKordalOrder in "ExOrderlist.dat" and
// ListViewReportedResults in "Resultlist.dat", ListViewSentResults in "Sentlist.dat".

#include "order/FrmMain.h"

#include "order/ListFileFormat.h"
#include "order/ListFileWriter.h"
#include "platform/Clock.h"

#include <QFile>

#include <algorithm>
#include <QFileInfo>

namespace korvel {

namespace {

const QString ActiveOrdersName = QStringLiteral("ListViewActiveOrders");
const QString KordalOrdersName = QStringLiteral("ListViewKordalOrder");
const QString ReportedResultsName = QStringLiteral("ListViewReportedResults");
const QString SentResultsName = QStringLiteral("ListViewSentResults");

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

ListFileWriter::Save listSave(const QString& path, const QString& listName, const ListView& list)
{
    return {path, listName, list.columnHeaders(), rowsOf(list)};
}

// Every saved list, in the order written: a sent row and its note reach the disk before the
// owed row's removal.
std::vector<ListFileWriter::Save> orderListSaves(const TFormMain& form)
{
    std::vector<ListFileWriter::Save> saves;
    saves.push_back(listSave(form.SentListPath(), SentResultsName, form.ListViewSentResults));
    saves.push_back(listSave(form.ResultListPath(), ReportedResultsName, form.ListViewReportedResults));
    saves.push_back(listSave(form.OrderListPath(), ActiveOrdersName, form.ListViewActiveOrders));
    saves.push_back(listSave(form.ExOrderListPath(), KordalOrdersName, form.ListViewKordalOrder));
    return saves;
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

QString TFormMain::SentListPath() const
{
    return DirUserData + QStringLiteral("Sentlist.dat");
}

bool TFormMain::SaveOrderList(const QString& path, const QString& listName, const ListView& list)
{
    return WriteListFile(listSave(path, listName, list));
}

bool TFormMain::WriteListFile(ListFileWriter::Save save)
{
    QString error;
    if (listWriter_->write(std::move(save), &error))
        return true;
    WriteLog(QStringLiteral("SaveOrderLists:") + error);
    return false;
}

quint64 TFormMain::QueueOrderLists()
{
    quint64 first = 0;
    for (ListFileWriter::Save& save : orderListSaves(*this)) {
        const quint64 ticket = listWriter_->queue(std::move(save));
        first = first ? first : ticket;
    }
    return first;
}

void TFormMain::WaitForListFiles()
{
    listWriter_->waitForAll();
}

void TFormMain::AfterListFilesWritten(quint64 since, std::function<void(bool)> then)
{
    listWriter_->afterWritten(since, [this, then = std::move(then)](bool written) {
        QMetaObject::invokeMethod(this, [then, written] { then(written); }, Qt::QueuedConnection);
    });
}

bool TFormMain::SaveResultList()
{
    return SaveOrderList(ResultListPath(), ReportedResultsName, ListViewReportedResults);
}

bool TFormMain::SaveSentList()
{
    return SaveOrderList(SentListPath(), SentResultsName, ListViewSentResults);
}

bool TFormMain::SaveOrderLists()
{
    bool all = true;
    for (ListFileWriter::Save& save : orderListSaves(*this))
        all = WriteListFile(std::move(save)) && all;
    return all;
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
    LoadOrderList(SentListPath(), SentResultsName, ListViewSentResults);
    RestoreSentResults();
}

// The run before may have died with results in the library's send queue: every result it
// sent is owed again, with its plan, and its first delivery asks the network's IST whether
// it arrived. The owed rows reach the disk before the sent list is emptied; a kill between
// the two finds them again as twins.
void TFormMain::RestoreSentResults()
{
    if (ListViewSentResults.isEmpty())
        return;
    for (const ListItem& sent : ListViewSentResults) {
        const QString ref = DispensingRef(sent);
        if (std::any_of(ListViewActiveOrders.begin(), ListViewActiveOrders.end(),
                        [&ref](const ListItem& active) { return DispensingRef(active) == ref; }))
            continue;
        const int row = ListViewActiveOrders.add(sent.caption(), sent.subItems().mid(0, ActiveColumn::SENT_AT));
        ListViewActiveOrders.setSubItem(row, ActiveColumn::STATUS, ActiveRowLetter(ActiveRowState::ResultOwed));
        WriteLog(QStringLiteral("LoadOrderLists:gesendet, Eingang im Netz zu pruefen:Auftrag=") +
                 sent.subItem(ActiveColumn::ORDER) + QStringLiteral(" Summe=") +
                 sent.subItem(ActiveColumn::PLAN_TOTAL));
    }
    if (!SaveOrderList(OrderListPath(), ActiveOrdersName, ListViewActiveOrders)) {
        WriteLog(QStringLiteral("LoadOrderLists:Orderlist.dat:ERROR, Sentlist.dat bleibt"));
        return;
    }
    ListViewSentResults.clear();
    if (!SaveSentList())
        WriteLog(QStringLiteral("LoadOrderLists:Sentlist.dat:ERROR"));
}

}  // namespace korvel
