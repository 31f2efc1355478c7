// The monitor page: status and telegram output, the decoder hint, the debug switches.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/Tabs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Telegram hints stay while the monitor is shown: a telegram takes a while to read.
constexpr int kMonitorHintMs = 30000;

// The decoder runs on a click into the memo, not on every caret move: new telegram lines
// move the caret all the time, and the hint would pop up at each of them.
class TelegramClickWatcher : public QObject {
public:
    TelegramClickWatcher(TFormMain& form, QPlainTextEdit* memo)
        : QObject(memo)
        , form_(form)
        , memo_(memo)
    {
        memo->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            showHint(static_cast<QMouseEvent*>(event)->position().toPoint());
        return QObject::eventFilter(watched, event);
    }

private:
    void showHint(const QPoint& at)
    {
        form_.MemoDEBUGClick(memo_->cursorForPosition(at).blockNumber());
        const QString hint = form_.MemoDEBUG->Hint();
        if (!hint.isEmpty())
            QToolTip::showText(memo_->viewport()->mapToGlobal(at), hint, memo_, {}, kMonitorHintMs);
    }

    TFormMain& form_;
    QPlainTextEdit* memo_;
};

QPlainTextEdit* telegramMemo(TFormMain& form, QWidget* parent)
{
    QPlainTextEdit* memo = BindMemo(form.MemoDEBUG, parent);
    new TelegramClickWatcher(form, memo);
    return memo;
}

}  // namespace

QWidget* BuildMonitorTab(TFormMain& form)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* memos = new QGridLayout;
    memos->addWidget(BindLabel(form.LabelMemoDEBUG, page), 0, 0);
    memos->addWidget(BindLabel(form.LabelMemoSTATUS, page), 0, 1);
    memos->addWidget(telegramMemo(form, page), 1, 0);
    memos->addWidget(BindMemo(form.MemoSTATUS, page), 1, 1);
    layout->addLayout(memos, 1);

    auto* buttons = new QHBoxLayout;
    for (TButton* button : {form.ButtonCopy, form.ButtonClear, form.ButtonStop, form.ButtonClose})
        buttons->addWidget(BindButton(button, page));
    for (TCheckBox* box : {form.CheckBoxAutoScrolling, form.CheckBoxHintText, form.CheckBoxSaveLOG})
        buttons->addWidget(BindCheckBox(box, page));
    buttons->addStretch();
    buttons->addWidget(BindButton(form.ButtonSimulator, page));
    layout->addLayout(buttons);

    auto* switches = new QHBoxLayout;
    for (TCheckBox* box :
         {form.CheckBoxDebug, form.CheckBoxDebugConsole, form.CheckBoxSaveConsole, form.CheckBoxDebugSeriell,
          form.CheckBoxDebugListView, form.CheckBoxDebugRVL, form.CheckBoxDebugWLAN})
        switches->addWidget(BindCheckBox(box, page));
    switches->addStretch();
    layout->addLayout(switches);
    return page;
}

}  // namespace korvel
