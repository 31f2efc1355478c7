// The window "Aufträge" offscreen: it opens with the services form, shows the order list
// with images and colours in both languages, and its column headers sort the list.
#include "LoopbackPeer.h"

#include "netclient/FrmVelmar.h"
#include "platform/IniFile.h"
#include "ui/OrderGridModel.h"
#include "ui/OrderListWindow.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpFor;
using korvel::testing::pumpUntil;

namespace {

const QString kScreenshots = QStringLiteral(KORVEL_BINARY_DIR "/tests/ui/screenshots/");

// Served by the loopback peer: five sections keyed order/position, with two positions for 4711.
// 4711/2 names an OrderRealDLoc different from the DLoc in SetUp's ini, which the test expects to
// show as gesperrt.
const char* const Book = R"(
[4711/1]
OrderDId = QOVTXOM013
CustFirstName = Anna
CustLastName = Müller
VehManufac = VW
VehModell = Golf
VehLicPlate = M-AB 123
OrderTxt = Ölwechsel 5W30
[4711/2]
OrderDId = QOVTXOM013
VehLicPlate = M-AB 123
OrderTxt = Getriebeöl
OrderState = A
OrderRealDLoc = BRAX-00099
OrderRealStart = 20260101080000
OrderRealEnd = 11111111111111
[4712/1]
OrderDId = QOVTXOM013
VehLicPlate = S-XY 42
OrderTxt = Abschmieren
OrderState = F
ResultCode = 1
OrderRealStart = 20260101080000
OrderRealEnd = 20260101090000
[4713/1]
OrderDId = QOVTXOM013
VehLicPlate = B-Q 7
OrderTxt = Hydrauliköl
OrderState = F
ResultCode = 4
OrderRealStart = 20260101080000
OrderRealEnd = 20260101090000
[4714/1]
OrderDId = QOVTXOM013
VehLicPlate = HH-K 1
OrderTxt = Bremsflüssigkeit
OrderState = I
OrderRealStart = 20260101080000
OrderRealEnd = 20260101090000
)";

// One row per section of Book.
constexpr int Orders = 5;

// Switches the form's language by reading the language ini from the source tree; every control
// with a nonzero TextNumber gets its caption from INDEX/<n>, and one that takes a hint gets
// INDEX/<n+1>, so TextNumber 40 reads keys 40 and 41.
void applyLanguage(TFormVelmar& form, const char* language)
{
    IniFile texts(QStringLiteral(KORVEL_SOURCE_DIR "/gateway/data/") + language + ".ini");
    // ASSERT in a void helper returns only from this function; the calling test goes on with its
    // captions unchanged.
    ASSERT_TRUE(texts.load());
    for (TControl* control : form.findChildren<TControl*>()) {
        if (control->TextNumber() == 0)
            continue;
        control->setCaption(texts.readString("INDEX", QString::number(control->TextNumber())));
        if (control->takesHint())
            control->setHint(texts.readString("INDEX", QString::number(control->TextNumber() + 1)));
    }
}

class OrderWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Serves Book; SetUp hands its address to the form's QovControl31.
    LoopbackPeer peer{Book};
    TFormVelmar form;
    QStringList log;

    void SetUp() override
    {
        QFile ini(dir.filePath("Auftrag.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Results and the QOVTXOM013 section match the OrderDId of every order in Book.
        ini.write("[QOV]\nDLoc=BRAX-00003\nOrders=QOVCT00000\nResults=QOVTXOM013\n[QOVTXOM013]\nInfo=Motoröl\n");
        ini.close();
        // The data dir is given with a trailing slash.
        form.SetUserDataDir(dir.path() + "/");
        form.QovControl31->setAddress(peer.address());
        // Every log line is kept, so open() can wait for QovControl.QueryEnd.
        form.SetLog([this](const QString& line) { log << line; });
    }
    void TearDown() override
    {
        form.FormDestroy();
        // Runs the event loop for 100 ms so events queued by FormDestroy are handled before the
        // members are destroyed.
        pumpFor(100);
    }
    // Opens the window as the network tab's button does and waits for the orders.
    void open(OrderListWindow& window)
    {
        form.setVisible(true);
        // Showing the form must show the window, which follows the form's visibility.
        ASSERT_TRUE(window.isVisible());
        form.FormActivate();  // offscreen windows are not activated by a window manager
        ASSERT_TRUE(pumpUntil([&] { return log.contains("QovControl.QueryEnd"); }));
        window.model()->flush();
    }
    QStringList column(OrderListWindow& window, int col)
    {
        window.model()->flush();
        QStringList texts;
        for (int row = 0; row < window.model()->rowCount(); ++row)
            texts << window.model()->index(row, col).data().toString();
        return texts;
    }
};

}  // namespace

TEST_F(OrderWindow, ShowsTheOrdersInBothLanguages)
{
    QDir().mkpath(kScreenshots);
    OrderListWindow window(form);
    open(window);
    EXPECT_EQ(window.model()->rowCount(), Orders);
    EXPECT_EQ(window.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Auftrag");
    int pos = 1;
    // Searches for 4711 from position 1; the found order becomes the selected one and is started,
    // which must return 0.
    const int own = form.QovControl31->SearchOrder(0, "4711", pos, false);
    form.QovControl31->SetSelOrder(own);
    ASSERT_EQ(form.QovControl31->StartOrder(), 0);
    form.DrawGrid1->setRow(own + 2);
    form.QovControl31->GridKeyUp();
    window.model()->flush();
    QCoreApplication::processEvents();
    // After the start, exactly one row must read in Arbeit, and 4711/2 must read gesperrt.
    EXPECT_EQ(column(window, 2).filter("in Arbeit").size(), 1);
    EXPECT_EQ(column(window, 2).filter("gesperrt").size(), 1) << "active at another location";
    EXPECT_FALSE(form.Panel2->Caption().isEmpty());

    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        applyLanguage(form, language);
        QCoreApplication::processEvents();
        // fromUtf8 keeps the ß intact, so it compares equal to the button text.
        const QString close = QString::fromUtf8(language == std::string("DE") ? "schließen" : "close");
        EXPECT_EQ(window.windowTitle(), language == std::string("DE") ? "Aufträge" : "Orders");
        bool found = false;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            found = found || button->text() == close;
        EXPECT_TRUE(found);
        const QString file = kScreenshots + "orders_" + language + ".png";
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
}

TEST_F(OrderWindow, HeaderClicksSortTheList)
{
    OrderListWindow window(form);
    open(window);
    form.DrawGrid1->setEnabled(true);  // the window's grid takes no input; the view's can
    window.model()->flush();
    QHeaderView* header = window.grid()->horizontalHeader();
    // Before any click the list is sorted by column 4, the order text, so Abschmieren comes first.
    const QStringList byText = column(window, 4);
    EXPECT_EQ(byText.first(), "Abschmieren") << "the window sorts by order text";
    // Each click lands 5 pixels into the column's header section, at half the header height.
    const auto click = [&](int col) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
    };
    click(4);
    EXPECT_EQ(column(window, 4).first(), "Ölwechsel 5W30") << "the current column reverses";
    click(0);
    // Sorting by the order number puts 4711's two positions next to each other.
    EXPECT_EQ(column(window, 0), (QStringList{"4711", "4711", "4712", "4713", "4714"}));
    // The form's close button must hide the window as well.
    form.ButtonClose->click();
    EXPECT_FALSE(window.isVisible());
}
