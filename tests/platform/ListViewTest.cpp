/*
 * Tests ListView, a row list kept sorted by caption that is also a Qt item model: locale collation
 * order with equal captions in arrival order, lookup by caption, release of per-row data through a
 * deleter, a selection that follows its row, cell editing, range checks, and model signals checked
 * by QAbstractItemModelTester.
 */
#include "platform/ListView.h"

#include <QAbstractItemModelTester>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using korvel::ListView;

namespace {

// Uses the view's forward iteration, so the list shows row order.
QStringList captions(const ListView& view)
{
    QStringList out;
    for (const auto& item : view)
        out << item.caption();
    return out;
}

}  // namespace

TEST(ListView, KeepsRowsInCollationOrderAcrossManyInsertsWithEqualCaptionsInArrivalOrder)
{
    // Enough rows to split storage blocks several times; few distinct captions make duplicates.
    ListView view({"ORDER", "POS"});
    // A fixed seed makes failures repeatable; 700 captions over 3000 rows give about four rows per
    // caption.
    std::mt19937 rng(7);
    std::vector<std::pair<QString, QString>> expected;
    for (int i = 0; i < 3000; ++i) {
        QString caption = QString::number(rng() % 700).rightJustified(6, '0');
        QString arrival = QString::number(i);
        view.add(caption, {arrival});
        expected.emplace_back(caption, arrival);
    }
    // stable_sort with the same collation keeps equal captions in arrival order, the order the
    // view must keep.
    QCollator collator{QLocale()};
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    ASSERT_EQ(view.count(), 3000);
    for (int row = 0; row < view.count(); ++row) {
        ASSERT_EQ(view.item(row).caption(), expected[row].first) << row;
        // subItem 0 holds the arrival index, telling apart rows with the same caption.
        ASSERT_EQ(view.item(row).subItem(0), expected[row].second) << row;
    }
    // Backwards iteration sees the same rows in reverse.
    int row = view.count();
    // Compares addresses, so reverse iteration must yield the very items item() returns.
    for (auto it = view.rbegin(); it != view.rend(); ++it)
        ASSERT_EQ(&*it, &view.item(--row));
}

TEST(ListView, SortsByLocaleCollationNotByCodePoint)
{
    ListView view;
    view.setLocale(QLocale(QLocale::German, QLocale::Germany));
    for (const char* caption : {"Zange", "Birne", "Äpfel", "apfel", "Apfel"})
        view.add(QString::fromUtf8(caption));
    // Code-point order would put "Äpfel" last and "apfel" after "Zange".
    EXPECT_EQ(captions(view), (QStringList{"apfel", "Apfel", QString::fromUtf8("Äpfel"), "Birne", "Zange"}));
    // add returns the row the caption landed in: "Bier" sorts between "Äpfel" and "Birne", at row
    // 3.
    EXPECT_EQ(view.add("Bier"), 3);
}

TEST(ListView, FindCaptionMatchesExactlyFromStartRow)
{
    ListView view;
    // Sorted, the rows are 100 (b), 200 (a), 200 (c), 2000 (d).
    view.add("200", {"a"});
    view.add("100", {"b"});
    view.add("200", {"c"});
    view.add("2000", {"d"});
    EXPECT_EQ(view.findCaption("200"), 1);
    EXPECT_EQ(view.findCaption("200", 2), 2);
    // The search starts at the given row itself; from row 3 only "2000" is left, which is no exact
    // match.
    EXPECT_EQ(view.findCaption("200", 3), -1);
    EXPECT_EQ(view.findCaption("20"), -1);
    EXPECT_EQ(view.findCaption(""), -1);
    EXPECT_EQ(ListView().findCaption("x"), -1);
}

TEST(ListView, ReleasesOwnedDataOnRemoveReplaceClearAndDestructionButNotOnTake)
{
    std::vector<int*> released;
    int a = 1, b = 2, c = 3, d = 4, e = 5;
    {
        ListView view;
        // The deleter records the pointers instead of freeing them, because they point to locals.
        view.setDataDeleter([&](void* p) { released.push_back(static_cast<int*>(p)); });
        view.add("1", {}, &a);
        view.add("2", {}, &b);
        view.add("3", {}, &c);
        view.remove(view.findCaption("1"));
        EXPECT_EQ(released, std::vector<int*>{&a});
        // Replacing the data releases the old pointer b.
        view.setItemData(view.findCaption("2"), &d);
        EXPECT_EQ(released, (std::vector<int*>{&a, &b}));
        view.setItemData(view.findCaption("2"), &d);  // same pointer: kept
        // takeData hands c back and the row stops owning it, so clear releases only d and e.
        EXPECT_EQ(view.takeData(view.findCaption("3")), &c);
        view.add("4", {}, &e);
        view.clear();
        EXPECT_EQ(released, (std::vector<int*>{&a, &b, &d, &e}));
        view.add("5", {}, &c);
    }
    // Destroying the view releases c, given again to row "5".
    EXPECT_EQ(released, (std::vector<int*>{&a, &b, &d, &e, &c}));
}

TEST(ListView, SelectionFollowsItsRowAndIsDroppedWithIt)
{
    ListView view;
    view.add("B");
    view.setSelectedRow(0);
    view.add("A");
    // Adding A before B moves B and its selection to row 1.
    EXPECT_EQ(view.selectedRow(), 1);
    view.remove(0);
    EXPECT_EQ(view.selectedRow(), 0);
    view.remove(0);
    // Removing the selected row itself drops the selection to -1.
    EXPECT_EQ(view.selectedRow(), -1);
    view.setSelectedRow(5);
    // A selection outside the rows is ignored.
    EXPECT_EQ(view.selectedRow(), -1);
}

TEST(ListView, EditingCellsAndCaptions)
{
    ListView view({"ORDER", "POS", "STATUS"});
    view.add("B", {"1"});
    view.add("C", {"2", "N"});
    view.setSubItem(0, 2, "x");  // grows the row with empty cells
    EXPECT_EQ(view.item(0).subItems(), (QStringList{"1", "", "x"}));
    // A sub-item past the end reads as a null string rather than throwing.
    EXPECT_EQ(view.item(0).subItem(7), QString());
    // setCaption re-sorts and returns the new row: D moves after C.
    EXPECT_EQ(view.setCaption(0, "D"), 1);
    EXPECT_EQ(captions(view), (QStringList{"C", "D"}));
    view.setSubItems(1, {"9"});
    // setSubItems replaces the whole list, shortening it from two cells to one.
    EXPECT_EQ(view.item(1).subItems(), QStringList{"9"});
}

TEST(ListView, RejectsRowsOutOfRange)
{
    ListView view;
    view.add("A");
    EXPECT_THROW(view.item(1), std::out_of_range);
    EXPECT_THROW(view.item(-1), std::out_of_range);
    EXPECT_THROW(view.remove(1), std::out_of_range);
    EXPECT_THROW(view.setSubItem(0, -1, "x"), std::out_of_range);
    // The failed remove left the row in place.
    EXPECT_EQ(view.count(), 1);
}

TEST(ListView, ModelFaceShowsCellsAndHeadersAndSignalsConsistently)
{
    ListView view({"ORDER", "POS", "STATUS"});
    // Fatal mode aborts on the first inconsistency between the model's signals and its contents.
    QAbstractItemModelTester tester(&view, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 600; ++i)  // more than one storage block
        view.add(QString::number((i * 7919) % 1000), {QString::number(i), "N"});
    view.setSubItem(3, 1, "A");
    // Column 0 shows the caption and sub-item n is column n + 1, so sub-item 1 appears in column
    // 2.
    EXPECT_EQ(view.data(view.index(3, 2)).toString(), "A");
    EXPECT_EQ(view.data(view.index(3, 0)).toString(), view.item(3).caption());
    view.setCaption(10, "zzz");
    view.remove(0);
    view.remove(view.count() - 1);
    EXPECT_EQ(view.columnCount(), 3);
    EXPECT_EQ(view.headerData(1, Qt::Horizontal).toString(), "POS");
    EXPECT_FALSE(view.index(view.count(), 0).isValid());
    view.clear();
    EXPECT_EQ(view.rowCount(), 0);
}
