// Timer, dialogs and control models: the behaviour the forms rely on.
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// QCoreApplication keeps references to argc and argv, so they live at namespace scope for the
// whole run.
int argc = 1;
char arg0[] = "platform_tests";
char* argv[] = {arg0, nullptr};

QCoreApplication& app()
{
    // Built on the first call and shared by every test; QSignalSpy::wait runs an event loop, which
    // needs it.
    static QCoreApplication instance(argc, argv);
    return instance;
}

}  // namespace

TEST(Timer, IntervalZeroSilencesButStaysEnabledAndOffOnRestarts)
{
    app();
    Timer timer(0);
    QSignalSpy ticks(&timer, &Timer::onTimer);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    // Enabled with interval zero, the timer emits nothing within 50 ms.
    EXPECT_FALSE(ticks.wait(50));
    timer.setInterval(10);  // a running timer restarts with the new interval
    EXPECT_TRUE(ticks.wait(1000));
    timer.setEnabled(false);
    // The count is taken before processEvents, so even a tick queued before disabling would fail
    // the last check.
    const auto seen = ticks.count();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ticks.wait(50));
    EXPECT_EQ(ticks.count(), seen);
}

TEST(Dialogs, HeadlessAnswersScriptedThenDefaultAndLogs)
{
    QStringList logged;
    Dialogs::setLogger([&](const QString& line) { logged << line; });
    HeadlessDialogs* headless = Dialogs::headless();
    ASSERT_NE(headless, nullptr);
    // Only the first box consumes the scripted No; the second gets the default answer, Yes for
    // these buttons.
    headless->scriptAnswer(DlgNo);
    EXPECT_EQ(Dialogs::messageBox("Beenden?", "Korvel RVL", DlgYes | DlgNo, DialogIcon::Question), DlgNo);
    EXPECT_EQ(Dialogs::messageBox("Beenden?", "Korvel RVL", DlgYes | DlgNo, DialogIcon::Question), DlgYes);
    EXPECT_EQ(Dialogs::messageBox("Fehler", "Korvel RVL"), DlgOk);
    EXPECT_TRUE(Dialogs::saveFileName("Export", "/tmp", "*.txt").isEmpty());
    // Four lines: the two questions, the error box and the save dialog, which answers an empty
    // name.
    ASSERT_EQ(logged.size(), 4);
    EXPECT_EQ(logged[0], "Dialog: Korvel RVL: Beenden? -> No");
    EXPECT_EQ(headless->shown().back().text, "Fehler");
    // Resets the logger so the lambda holding the local list is not called after the test.
    Dialogs::setLogger({});
}

TEST(Controls, DisabledControlsIgnoreClicksAndProgramChangesRaiseNoClick)
{
    QObject form;
    TButton button("ButtonConnect", 300, &form);
    TCheckBox box("CheckBoxDebug", 0, &form);
    QSignalSpy buttonClicks(&button, &TButton::onClick);
    QSignalSpy boxClicks(&box, &TCheckBox::onClick);
    button.setEnabled(false);
    button.click();
    // Setting Checked from code must raise no onClick.
    box.setChecked(true);
    EXPECT_EQ(buttonClicks.count(), 0);
    EXPECT_EQ(boxClicks.count(), 0);
    box.click();
    // A click toggles the box from checked to unchecked and raises onClick once.
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(boxClicks.count(), 1);
    EXPECT_TRUE(button.takesHint());
    EXPECT_FALSE(TLabel("Label", 1, &form).takesHint());
}

TEST(Controls, MemoKeepsOnlyTheNewestLines)
{
    QObject form;
    // The last argument caps the memo at three lines, so appending 1 to 5 drops 1 and 2.
    TMemo memo("MemoDEBUG", 0, &form, 3);
    for (int i = 1; i <= 5; ++i)
        memo.append(QString::number(i));
    EXPECT_EQ(memo.Lines(), QStringList({"3", "4", "5"}));
}

TEST(Controls, ComboBoxIndexOutsideTheItemsSelectsNothing)
{
    QObject form;
    TComboBox box("ComboBoxBaud", 0, &form);
    box.setItems({"9600", "19200", "38400"});
    box.setItemIndex(2);
    EXPECT_EQ(box.Text(), "38400");
    // Index 7 lies outside the three items: the selection becomes -1 and Text empties instead of
    // keeping "38400".
    box.setItemIndex(7);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_TRUE(box.Text().isEmpty());
}

TEST(Clock, ScopedReplacementEndsWithTheScope)
{
    const QDateTime fixed(QDate(2024, 5, 17), QTime(23, 59, 59));
    {
        ScopedClock clock([&] { return fixed; });
        EXPECT_EQ(Clock::now(), fixed);
    }
    // Once the scope ends, Clock::now is the real clock again; the check relies on today being
    // later than 2024.
    EXPECT_GT(Clock::now().date().year(), 2024);
}
