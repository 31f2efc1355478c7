// The monitor tab: status and telegram output, the telegram decoder and the tab's buttons.

#include "order/FrmMain.h"

#include "platform/Clock.h"
#include "serial/TelegramHint.h"
#include "shell/UnitUserGlobalIniDatei.h"

namespace korvel {

void TFormMain::STATUSAUSGABE(const QString& Ausgabe)
{
    // Status lines are stamped to the second, and debug lines to the millisecond.
    MemoSTATUS->append(Clock::now().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" # ") + Ausgabe);
}

void TFormMain::DEBUGAUSGABE(const QString& Ausgabe)
{
    // Without automatic scrolling the view stays where the user is reading.
    MemoDEBUG->setAutoScroll(SCOLLING);
    MemoDEBUG->append(Clock::now().toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral(" # ") + Ausgabe);
}

void TFormMain::MemoDEBUGClick(int line)
{
    const QStringList& lines = MemoDEBUG->Lines();
    // An index outside the lines gives empty text.
    const QString text = line >= 0 && line < lines.size() ? lines[line] : QString();
    // Shows the decoded telegram only while the hint box is checked; otherwise the hint is
    // cleared.
    MemoDEBUG->setHint(CheckBoxHintText->Checked() ? TelegramHint(text) : QString());
}

void TFormMain::ButtonCopyClick()
{
    // The debug text comes first, separated from the status text.
    ClipboardText = MemoDEBUG->Text() + QStringLiteral("\n\r") + MemoSTATUS->Text();
    emit ClipboardRequested(ClipboardText);
}

void TFormMain::ButtonClearClick()
{
    MemoDEBUG->clear();
    MemoSTATUS->clear();
}

void TFormMain::ButtonStopClick()
{
    DEBUG = !DEBUG;
    ButtonStop->setCaption(DEBUG ? QStringLiteral("stop") : QStringLiteral("start"));
}

void TFormMain::CheckBoxSaveLOGClick()
{
    // Away from the monitor tab, neither the key nor `bSaveLOG` changes.
    if (PageControl1->ActivePage() != TabSheetMonitor)
        return;
    IniSchreibenBool(QStringLiteral("LOG"), QStringLiteral("File"), CheckBoxSaveLOG->Checked());
    bSaveLOG = CheckBoxSaveLOG->Checked();
}

}  // namespace korvel
