/*
 * Exercises the dispensing query builder, the grid model and the CSV export against the database
 * installed by the fixture. The query tests compare the SQL text line by line, including how
 * sortByColumn rewrites the ORDER BY line that sits just before the closing suffix line. The grid
 * tests insert rows through the row helper, open a DispensingQuery on the model and read cell text
 * formatted under the German locale set in SetUp. The export tests call exportDispensingData on an
 * already opened grid and inspect the written bytes, so the grid must be opened before each
 * export.
 */
#include "DatabaseFixture.h"

#include "database/DispensingExport.h"
#include "database/DispensingGridModel.h"
#include "database/DispensingQuery.h"
#include "database/DispensingRecords.h"

#include <QFile>

using korvel::DispensingGridModel;
using korvel::DispensingQuery;

namespace {

// Only the order number, date, name and volume vary between rows. Every other field is fixed, so
// exported lines can be compared against known text, for example product number 013 and time 09:30
// in every row.
korvel::DispensingRow row(const QString& order, const QDate& date, const QString& name = "Hans", double volume = 1.5)
{
    korvel::DispensingRow r;
    r.ordernumber = order;
    r.productnumber = "013";
    r.productname = "Motoröl 5W-30";
    r.dvx = "0";
    r.point = "1";
    r.sequenceNumber = "0001";
    r.usernumber = "7";
    r.username = name;
    r.volume = volume;
    r.status = 1;
    r.dispensingDate = date;
    r.dispensingTime = QTime(9, 30);
    return r;
}

// Reference day shared by the grid tests. The automatic-mode test spreads rows backwards from it
// with addDays(-i).
const QDate kDay(2024, 12, 31);

class Grid : public InstalledDatabase {
protected:
    void SetUp() override
    {
        // The base SetUp installs and opens db, so it must run before the grid is pointed at that
        // connection.
        InstalledDatabase::SetUp();
        grid.setDatabase(&db);
        // The German locale is what makes volumes print with a decimal comma and dates print as
        // dd.MM.yyyy in the cell and export tests.
        grid.setLocale(QLocale(QLocale::German, QLocale::Germany));
    }
    // An ASSERT inside a void helper returns only from the helper. A failed insert is reported,
    // but the calling test goes on with one row fewer.
    void insert(const korvel::DispensingRow& r) { ASSERT_TRUE(korvel::insertDispensingRow(db, r)); }
    // Reads only the rows the model has loaded so far. Rows beyond the first page are not included
    // until fetchMore is called.
    QStringList column(int c)
    {
        QStringList values;
        for (int r = 0; r < grid.rowCount(); ++r)
            values << grid.cellText(r, c);
        return values;
    }
    // Writes into the fixture's temporary folder. EXPECT_GE is used rather than ASSERT so a failed
    // export still returns whatever file is present. An unreadable file yields an empty array.
    QByteArray exported(const korvel::ExportOptions& options)
    {
        const QString file = folder.filePath("export.csv");
        QString error;
        EXPECT_GE(korvel::exportDispensingData(db, grid, file, options, &error), 0) << error.toStdString();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    DispensingGridModel grid;
};

}  // namespace

TEST(DispensingQueryText, AutomaticAndFilteredLines)
{
    // In automatic mode the dates and the order text are ignored and the result is capped at 100
    // rows, starting at offset 0.
    const DispensingQuery automatic = DispensingQuery::build(true, {}, {}, "ignored", korvel::kAutomaticSuffix);
    EXPECT_EQ(automatic.text(), "SELECT ID, Ordernumber, Productnumber, Productname, DVX, POINT,\n"
                                "SequenceNumber, Usernumber, Username, Volume, Status,\n"
                                "DispensingDate, DispensingTime, CreateDateTime\n"
                                "FROM T_DISPENSING_DATA\n"
                                "ORDER BY T_DISPENSING_DATA.ID DESC\n"
                                "Limit 100 OFFSET 0;");
    const DispensingQuery filtered = DispensingQuery::build(false, kDay, kDay, "123", korvel::kFilteredSuffix);
    // The first four lines are the three column lines and FROM, so mid(4) starts at the WHERE
    // clause. The order text adds the Like line, and the suffix becomes the last line.
    EXPECT_EQ(filtered.lines.mid(4),
              (QStringList{"WHERE DispensingDate >= :START", "AND DispensingDate <= :ENDE",
                           "AND Ordernumber Like :ORDERNUMBER", "ORDER BY T_DISPENSING_DATA.ID DESC", ";"}));
    // An empty order text drops the Ordernumber condition entirely, so no :ORDERNUMBER parameter
    // has to be bound.
    EXPECT_FALSE(DispensingQuery::build(false, kDay, kDay, "", ";").text().contains("ORDERNUMBER"));
}

// The SELECT lists fourteen fields, ID through CreateDateTime, so valid grid columns are 0 to 13.
// Column 9 is Volume and column 8 is Username.
TEST(DispensingQueryText, SortingTogglesTheLastOrderByLineWithGridFieldsOnly)
{
    DispensingQuery q = DispensingQuery::build(false, kDay, kDay, "", ";");
    // The first click on a column sorts it descending, and each repeat toggles the direction:
    // DESC, ASC, DESC.
    ASSERT_TRUE(q.sortByColumn(9));
    EXPECT_EQ(q.lines[q.lines.size() - 2], "ORDER BY T_DISPENSING_DATA.Volume DESC");
    ASSERT_TRUE(q.sortByColumn(9));
    EXPECT_EQ(q.lines[q.lines.size() - 2], "ORDER BY T_DISPENSING_DATA.Volume ASC");
    ASSERT_TRUE(q.sortByColumn(9));
    EXPECT_EQ(q.lines[q.lines.size() - 2], "ORDER BY T_DISPENSING_DATA.Volume DESC");
    ASSERT_TRUE(q.sortByColumn(8));  // another column starts descending
    EXPECT_EQ(q.lines[q.lines.size() - 2], "ORDER BY T_DISPENSING_DATA.Username DESC");
    ASSERT_TRUE(q.sortByColumn(0));
    EXPECT_EQ(q.lines[q.lines.size() - 2], "ORDER BY T_DISPENSING_DATA.ID DESC");
    // Out-of-range columns return false. The suffix stays as the last line, so the ORDER BY line
    // is always at size() - 2.
    EXPECT_FALSE(q.sortByColumn(14));
    EXPECT_FALSE(q.sortByColumn(-1));
    EXPECT_EQ(q.lines.last(), ";");
}

TEST(DispensingQueryText, SearchFieldKeys)
{
    // Allowed: backspace, space, ASCII letters and digits, and the German umlauts.
    for (QChar c : QStringLiteral("\b aZ09ÄÖÜäöü"))
        EXPECT_TRUE(korvel::isSearchKeyAllowed(c)) << int(c.unicode());
    // Rejected: the SQL wildcards % and _, both quote kinds, semicolon, dash, asterisk, ß,
    // accented letters, tab and newline.
    for (QChar c : QStringLiteral("%_'\";-*ßé\t\n"))
        EXPECT_FALSE(korvel::isSearchKeyAllowed(c)) << int(c.unicode());
    // Rejected characters are removed rather than refusing the whole text. In "12%3_4' OR 1=1",
    // the %, _, ' and = are dropped, leaving "1234 OR 11".
    EXPECT_EQ(korvel::allowedSearchText("12%3_4' OR 1=1"), "1234 OR 11");
}

TEST_F(Grid, AutomaticModeShowsTheNewestHundred)
{
    // IDs rise with insertion order while dates go back one day per row. Order number i therefore
    // has ID i.
    for (int i = 1; i <= 105; ++i)
        insert(row(QString::number(i), kDay.addDays(-i)));
    ASSERT_TRUE(grid.open(DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix)));
    // ORDER BY ID DESC with LIMIT 100 keeps IDs 105 down to 6, so row 99 shows order "6". Nothing
    // more can be fetched because the limit ends the result.
    EXPECT_EQ(grid.rowCount(), 100);
    EXPECT_FALSE(grid.canFetchMore());
    EXPECT_EQ(grid.cellText(0, 1), "105");
    EXPECT_EQ(grid.cellText(99, 1), "6");
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST_F(Grid, FilteredModeSelectsDatesAndOrderTextAndFetchesInPages)
{
    insert(row("4711", kDay));
    insert(row("14712", kDay.addDays(-1)));
    insert(row("4711", kDay.addDays(-10)));
    insert(row("999", kDay));
    // The range covers the seven days up to kDay. "14712" matches "471" even though it does not
    // start with it. The 4711 row ten days back and the 999 row are excluded. ID DESC puts ID 2
    // before ID 1.
    ASSERT_TRUE(grid.open(DispensingQuery::build(false, kDay.addDays(-7), kDay, "471", ";")));
    EXPECT_EQ(column(1), (QStringList{"14712", "4711"}));
    ASSERT_TRUE(grid.open(DispensingQuery::build(false, kDay, kDay, "", ";")));
    EXPECT_EQ(column(1), (QStringList{"999", "4711"}));

    // Together with the 999 and 4711 rows already on kDay, the day now holds kPageRows + 12 rows.
    // refresh re-runs the same query, so the first page is full and 12 rows remain for fetchMore.
    for (int i = 0; i < DispensingGridModel::kPageRows + 10; ++i)
        insert(row("5", kDay));
    ASSERT_TRUE(grid.refresh());
    EXPECT_EQ(grid.rowCount(), DispensingGridModel::kPageRows);
    ASSERT_TRUE(grid.canFetchMore());
    grid.fetchMore();
    EXPECT_EQ(grid.rowCount(), DispensingGridModel::kPageRows + 12);
    EXPECT_FALSE(grid.canFetchMore());
}

// A statement left open pins its read snapshot: frames written later can never be
// checkpointed and the WAL file only grows while the page is open.
TEST_F(Grid, FilteredGridHoldsNoReadSnapshotOnceRowsAreRead)
{
    // Two full pages make sure rows are still unread after open, so canFetchMore is true while the
    // other connection writes.
    for (int i = 0; i < DispensingGridModel::kPageRows * 2; ++i)
        insert(row("5", kDay));
    ASSERT_TRUE(grid.open(DispensingQuery::build(false, kDay, kDay, "", ";")));
    ASSERT_TRUE(grid.canFetchMore());

    korvel::SqliteDatabase writer;
    ASSERT_TRUE(writer.open(path()));
    ASSERT_TRUE(korvel::insertDispensingRow(writer, row("6", kDay)));
    // SQLite's wal_checkpoint returns a busy flag, the number of WAL frames and the number of
    // frames checkpointed. Equal counts mean no reader held back the checkpoint.
    korvel::SqliteStatement checkpoint = writer.prepare("PRAGMA wal_checkpoint(PASSIVE);");
    ASSERT_EQ(checkpoint.step(), korvel::SqliteStatement::Step::Row);
    EXPECT_EQ(checkpoint.integer(2), checkpoint.integer(1)) << "frames checkpointed of frames in the WAL";

    while (grid.canFetchMore())
        grid.fetchMore();
    // The row written meanwhile does not appear. The later pages continue the result as it was
    // when the grid was opened.
    EXPECT_EQ(grid.rowCount(), DispensingGridModel::kPageRows * 2);
}

TEST_F(Grid, SortedQueryOrdersTheRows)
{
    // The volumes are 2, 3 and 1 for IDs 1, 2 and 3.
    insert(row("1", kDay, "B", 2.0));
    insert(row("2", kDay, "A", 3.0));
    insert(row("3", kDay, "C", 1.0));
    DispensingQuery q = DispensingQuery::build(false, kDay, kDay, "", ";");
    // Descending volume gives IDs 2, 1, 3. The toggle before the second open switches to
    // ascending, giving 3, 1, 2. Each open is given the query as it is at that moment, so the grid
    // must be reopened after each toggle.
    q.sortByColumn(9);
    ASSERT_TRUE(grid.open(q));
    EXPECT_EQ(column(1), (QStringList{"2", "1", "3"}));
    q.sortByColumn(9);
    ASSERT_TRUE(grid.open(q));
    EXPECT_EQ(column(1), (QStringList{"3", "1", "2"}));
}

TEST_F(Grid, CellsShowLocalNumbersAndDates)
{
    insert(row("12345", kDay, "Jürgen", 0.25));
    ASSERT_TRUE(grid.open(DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix)));
    // The grid's single row has ID 1, and column 0 shows it.
    EXPECT_EQ(grid.cellText(0, 0), "1");
    EXPECT_EQ(grid.cellText(0, 8), "Jürgen");
    // Column 9 is Volume: 0.25 is shown as "0,25" under the German locale.
    EXPECT_EQ(grid.cellText(0, 9), "0,25");
    EXPECT_EQ(grid.cellText(0, 10), "1");
    EXPECT_EQ(grid.cellText(0, 11), "31.12.2024");
    EXPECT_EQ(grid.cellText(0, 12), "09:30:00");
    // CreateDateTime is set when the row is stored, so only its dd.MM.yyyy hh:mm:ss format can be
    // checked.
    EXPECT_TRUE(QDateTime::fromString(grid.cellText(0, 13), "dd.MM.yyyy hh:mm:ss").isValid())
        << grid.cellText(0, 13).toStdString();
}

TEST_F(Grid, ExportWithTabSeparatorAndTitleLine)
{
    insert(row("12345", kDay, "Jürgen", 0.25));
    insert(row("777", kDay, "Hans", 2));
    ASSERT_TRUE(grid.open(DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix)));
    QStringList titles{"Nr.", "Auftragsnummer"};
    // Only two titles are supplied. The remaining columns fall back to their field names, from
    // Productnumber through CreateDateTime.
    grid.setColumnTitles(titles);
    korvel::ExportOptions options;
    // Index 3 is the tab separator.
    options.separatorIndex = 3;
    options.withTitles = true;
    const QByteArray bytes = exported(options);
    // The file begins with the UTF-8 byte order mark.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    // Splitting on CRLF gives the title line, an empty line, two rows and an empty piece after the
    // final line end.
    ASSERT_EQ(lines.size(), 5);  // titles, empty line, two rows, nothing after the last line end
    EXPECT_TRUE(lines[0].startsWith("Nr.\tAuftragsnummer\tProductnumber\t"));
    EXPECT_TRUE(lines[0].endsWith("CreateDateTime\t"));
    EXPECT_EQ(lines[1], "");
    // Newest first, so the 777 row with ID 2 is the first row. A volume of 2 is written without
    // decimals.
    EXPECT_TRUE(lines[2].startsWith("2\t777\t013\tMotoröl 5W-30\t0\t1\t0001\t7\tHans\t2\t1\t31.12.2024\t09:30:00\t"));
    for (int i = 2; i <= 3; ++i) {
        EXPECT_TRUE(lines[i].endsWith("\t"));
        // Fourteen fields, each followed by a tab, so every row ends with the separator.
        EXPECT_EQ(lines[i].count('\t'), 14);
    }
    EXPECT_EQ(lines[4], "");
}

TEST_F(Grid, ExportQuotesValuesContainingTheSeparatorOrQuotes)
{
    insert(row("1", kDay, "Öl, \"Meister\"", 1.5));
    ASSERT_TRUE(grid.open(DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix)));
    korvel::ExportOptions options;
    // Index 0 is the comma, which collides with the German decimal comma.
    options.separatorIndex = 0;
    const QString line = QString::fromUtf8(exported(options).mid(3)).split("\r\n").first();
    // The German decimal comma and the name are quoted; the row keeps fourteen fields.
    EXPECT_TRUE(line.contains(",7,\"Öl, \"\"Meister\"\"\",\"1,5\",1,")) << line.toStdString();
    // A field is quoted when it contains the separator, so a space separator makes "a b" quoted. A
    // newline also causes quoting, whatever the separator.
    EXPECT_EQ(korvel::exportField("a b", " "), "\"a b\"");
    EXPECT_EQ(korvel::exportField("plain", ";"), "plain");
    EXPECT_EQ(korvel::exportField("two\nlines", ";"), "\"two\nlines\"");
}

TEST_F(Grid, ExportFailureLeavesTheOldFile)
{
    ASSERT_TRUE(grid.open(DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix)));
    const QString file = folder.filePath("old.csv");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // Dropping the table after the grid is open makes the export's own read fail.
    exec("DROP TABLE T_DISPENSING_DATA");
    QString error;
    // -1 together with a non-empty error is the failure result. The target file then still holds
    // its earlier content.
    EXPECT_EQ(korvel::exportDispensingData(db, grid, file, {}, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST(DispensingExportNames, SeparatorsAndFileName)
{
    // Indexes 0 to 4 map to comma, semicolon, pipe, tab and space. Index 5 and the out-of-range -1
    // both fall back to tab.
    const QStringList expected{",", ";", "|", "\t", " ", "\t", "\t"};
    const int indexes[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(korvel::exportSeparator(indexes[i]), expected[i]) << indexes[i];
    // The name follows Export-dd-MM-yyyy-hh-mm and has no extension.
    EXPECT_EQ(korvel::defaultExportFileName(QDateTime(QDate(2026, 1, 2), QTime(3, 4))), "Export-02-01-2026-03-04");
}
