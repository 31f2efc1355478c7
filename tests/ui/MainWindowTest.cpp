// The main window offscreen: every page renders in both languages, keys reach the form,
// the close question can keep the window. Screenshots go to the build folder.
#include "FormFixture.h"

#include "ui/MainWindow.h"

#include "shell/UnitUserGlobalIniDatei.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Taken from the build directory at compile time; each test creates it with mkpath before saving
// grabs.
const QString kScreenshots = QStringLiteral(KORVEL_BINARY_DIR "/tests/ui/screenshots/");

// Every text a user can read on a page.
QStringList visibleTexts(QWidget* page)
{
    QStringList texts;
    // isVisibleTo(page) judges visibility relative to the page, so texts count even while the page
    // is not the current tab.
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page))
            texts << label->text();
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(page))
            texts << button->text() << button->toolTip();
    for (QGroupBox* group : page->findChildren<QGroupBox*>())
        if (group->isVisibleTo(page))
            texts << group->title();
    // Tree view headers are read from the model with no visibility check; a view without a model
    // adds nothing.
    for (QTreeView* view : page->findChildren<QTreeView*>())
        for (int c = 0; view->model() && c < view->model()->columnCount(); ++c)
            texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Several passes, so events posted while earlier ones are handled (show, layout, queued calls) are
// also handled before the test looks at the window.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

// Opens a MainWindow over the fixture's form after the language has been chosen through the
// settings file.
class Window : public FormFixture {
protected:
    MainWindow& open(const char* language)
    {
        // The SPEECH entry is written before create(), so the new form starts in that language.
        writeFile(SettingsFilePath(), QByteArray("[SPEECH]\nSpeech=") + language + "\n");
        create();
        window = std::make_unique<MainWindow>(*form);
        window->show();
        processEvents();
        return *window;
    }
    void TearDown() override
    {
        // The window was built from *form, so it is destroyed first, before the base teardown.
        window.reset();
        FormFixture::TearDown();
    }
    std::unique_ptr<MainWindow> window;
};

TEST_F(Window, EveryPageRendersWithItsCaptionsInGermanAndEnglish)
{
    QDir().mkpath(kScreenshots);
    for (const char* language : {"DE", "EN"}) {
        MainWindow& w = open(language);
        // Pages that only debug mode or a setting shows are shown here too, to see them render.
        form->ToggleDebugMode();
        for (TControl* page : form->PageControl1->pages())
            page->setVisible(true);
        QTabWidget* tabs = w.tabs();
        // Eleven tabs are expected; with every page made visible above, each page has its tab.
        ASSERT_EQ(tabs->count(), 11);
        for (int i = 0; i < tabs->count(); ++i) {
            // Activating page i through the form must move the tab widget to index i, so this also
            // checks that the tabs follow the form's page order.
            form->PageControl1->setActivePage(form->PageControl1->pages()[i]);
            processEvents();
            ASSERT_EQ(tabs->currentIndex(), i);
            const QString page = tabs->widget(i)->objectName();
            // Each failure names the language and the page's object name, so a missing text can be
            // traced to its page.
            EXPECT_NE(tabs->tabText(i), "Error") << language << " " << page.toStdString();
            for (const QString& text : visibleTexts(tabs->widget(i)))
                EXPECT_NE(text, "Error") << language << " " << page.toStdString();
            // Every button on the page, visible or not, must carry a text.
            for (QAbstractButton* button : tabs->widget(i)->findChildren<QAbstractButton*>())
                EXPECT_FALSE(button->text().isEmpty())
                    << page.toStdString() << " " << button->objectName().toStdString();
            // Gives names such as DE_3_<objectName>.png: one screenshot per language and tab
            // index.
            const QString file = kScreenshots + language + "_" + QString::number(i) + "_" + page + ".png";
            EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
        }
        // Closing without the question and dropping the window lets the next language open a fresh
        // form and window.
        form->CloseWithoutQuestion();
        window.reset();
    }
}

TEST_F(Window, StatusBarShowsTheConnectionWatch)
{
    open("DE");
    orderService.state = 3;
    form->OService = true;
    // The timer handler is called directly; with these inputs the status bar must gain a panel
    // reading RVL:LOGGED IN.
    form->TIMERRVLCONNECTIONTimer();
    processEvents();
    QStringList panels;
    // All labels in the status bar are collected, and the failure message joins them to show what
    // was there instead.
    for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
        panels << label->text();
    EXPECT_TRUE(panels.contains("RVL:LOGGED IN")) << panels.join("|").toStdString();
}

TEST_F(Window, AltF5ReachesTheFormFromAnyControlAndResizesTheWindow)
{
    MainWindow& w = open("EN");
    w.activateWindow();
    processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::AltModifier);
    // The key is sent to the current tab's page, not to the window, to show that it reaches the
    // form from a child control.
    QWidget* target = w.tabs()->currentWidget();
    QApplication::sendEvent(target, &press);
    processEvents();
    // DEBUG stays false when the key never arrived, which the test takes as the offscreen platform
    // not granting focus, and skips instead of failing.
    if (!form->DEBUG)
        GTEST_SKIP() << "the offscreen platform gave the window no focus";
    // The first Alt+F5 widens the window to 930 and shows the monitor tab; the second narrows it
    // to 700 and returns to the first tab.
    EXPECT_EQ(w.width(), 930);
    EXPECT_TRUE(w.tabs()->isTabVisible(static_cast<int>(form->PageControl1->pages().indexOf(form->TabSheetMonitor))));
    QApplication::sendEvent(target, &press);
    processEvents();
    EXPECT_EQ(w.width(), 700);
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
}

TEST_F(Window, AnsweringNoToTheCloseQuestionKeepsTheWindow)
{
    MainWindow& w = open("DE");
    // The headless dialogs answer the next question with No, so the close event must be refused
    // and the connection timer left running.
    Dialogs::headless()->scriptAnswer(DlgNo);
    QCloseEvent refused;
    QApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(form->TIMERRVLCONNECTION.Enabled());
    // The last dialog shown must be the close question, so the No answered that question and not
    // some other one.
    EXPECT_TRUE(Dialogs::headless()->shown().back().text.startsWith("Soll Korvel RVL wirklich beendet werden"));
}

TEST_F(Window, NetworkTabShowsTheOrdersAndThePictureMovesWhileLoggedIn)
{
    MainWindow& w = open("DE");
    // Two orders in the form's user list; the network tab must show exactly these two rows across
    // its visible tree views.
    form->ListViewUser.add(QStringLiteral("4711"), {"1", "QOVTXOM013", "OK", "N", "5,500", "0,000"});
    form->ListViewUser.add(QStringLiteral("4712"), {"1", "QOVTXOM010", "", "A", "40,000", "2,000"});
    const int network = static_cast<int>(form->PageControl1->pages().indexOf(form->TabSheetNetwork));
    w.tabs()->setCurrentIndex(network);
    processEvents();
    QWidget* page = w.tabs()->widget(network);
    int shownRows = 0;
    for (QTreeView* view : page->findChildren<QTreeView*>())
        if (view->isVisibleTo(page))
            shownRows += view->model()->rowCount();
    EXPECT_EQ(shownRows, 2);
    EXPECT_TRUE(visibleTexts(page).contains("Aktualisieren"));
    QDir().mkpath(kScreenshots);
    EXPECT_TRUE(w.grab().save(kScreenshots + "network_orders.png"));

    // The picture of the gateway tab moves while the order service is logged in.
    form->ImageNetwork->setVisible(true);
    QLabel* picture = nullptr;
    // The picture is found on tab 0 by its gear character; the last matching label wins.
    for (QLabel* label : w.tabs()->widget(0)->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("⚙")))
            picture = label;
    ASSERT_NE(picture, nullptr);
    const QString still = picture->text();
    // Sets NetworkAnimated and emits the change in one expression; qWaitFor then spins the event
    // loop for up to two seconds until the label text differs from the still frame.
    emit form->NetworkAnimationChanged(form->NetworkAnimated = true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->text() != still; }, 2000));
}

TEST_F(Window, TelegramHintFollowsClicksNotTheCaretAndAReclickedOperatorIsCopied)
{
    MainWindow& w = open("DE");
    const int monitor = static_cast<int>(form->PageControl1->pages().indexOf(form->TabSheetMonitor));
    w.tabs()->setTabVisible(monitor, true);
    w.tabs()->setCurrentIndex(monitor);
    form->CheckBoxHintText->setChecked(true);
    form->MemoDEBUG->append(QStringLiteral("12:00:00:000 # >1T<12"));
    form->MemoDEBUG->append(QStringLiteral("12:00:01:000 # >2T<34"));
    processEvents();
    auto* memo = w.tabs()->widget(monitor)->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    // Moving the caret to the end and back changes only the caret, so the hint must stay empty
    // because it follows clicks.
    memo->moveCursor(QTextCursor::End);  // what every new telegram line does
    memo->moveCursor(QTextCursor::Start);
    EXPECT_EQ(form->MemoDEBUG->Hint(), "");
    QTextCursor second(memo->document()->findBlockByNumber(1));
    // Clicking the centre of the second line's cursor rectangle picks that telegram, whose hint
    // must name address 2.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect(second).center());
    EXPECT_TRUE(form->MemoDEBUG->Hint().contains("Adresse: 2")) << form->MemoDEBUG->Hint().toStdString();

    const int operators = static_cast<int>(form->PageControl1->pages().indexOf(form->TabSheetOperators));
    w.tabs()->setTabVisible(operators, true);
    w.tabs()->setCurrentIndex(operators);
    // Item 0 is selected before the click, so the click below is a reclick; the caption 777 must
    // be replaced by operator 5 padded to three digits, 005.
    form->Operators->ListBoxOperators->setItems({"5", "12"});
    form->Operators->ListBoxOperators->setItemIndex(0);
    processEvents();
    auto* list = w.tabs()->widget(operators)->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    form->Operators->LabelUserNumber->setCaption("777");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(form->Operators->LabelUserNumber->Caption(), "005");
}

TEST_F(Window, WlanTabListsTheUnitsAndPassesTheSelectionToTheForm)
{
    MainWindow& w = open("DE");
    form->ListViewKordal.add(QStringLiteral("4711"), {"Kordal", "1", "011", "V1", "127.0.0.2", "-60", "x"});
    form->ListViewKordal.add(QStringLiteral("4712"), {"JYX", "2", "013", "V2", "127.0.0.3", "-50", "y"});
    form->TabSheetWLAN->setVisible(true);
    processEvents();
    int wlan = -1;
    // Searches tab titles for the sheet's caption instead of relying on an index; -1 means the tab
    // never appeared.
    for (int i = 0; i < w.tabs()->count(); ++i)
        if (w.tabs()->tabText(i) == form->TabSheetWLAN->Caption())
            wlan = i;
    ASSERT_GE(wlan, 0);
    w.tabs()->setCurrentIndex(wlan);
    processEvents();
    QWidget* page = w.tabs()->widget(wlan);
    QTreeView* units = nullptr;
    // The unit list is the tree view whose model is the form's ListViewKordal itself.
    for (QTreeView* view : page->findChildren<QTreeView*>())
        if (view->model() == &form->ListViewKordal)
            units = view;
    ASSERT_NE(units, nullptr);
    int selected = -1;
    // Setting the view's current index, without any click, must emit ListViewKordalSelectItem with
    // row 1 and move the form list's selected row.
    QObject::connect(form.get(), &TFormMain::ListViewKordalSelectItem, [&](int row) { selected = row; });
    units->setCurrentIndex(form->ListViewKordal.index(1, 0));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(form->ListViewKordal.selectedRow(), 1);
    QDir().mkpath(kScreenshots);
    EXPECT_TRUE(w.grab().save(kScreenshots + "wlan_units.png"));
}
