#pragma once
// The monitor's telegram decoder: a clicked line of the telegram memo explained field by
// field, lines separated by "\n\r". It reads blocks and records with the decoder's
// positional readers and every field by the one telegram layout (DvxTelegramLayout.h),
// without checks, so any line (however short or odd) yields a hint or nothing, never a fault.

#include <QString>

namespace korvel {

// Empty for a line without ">".
QString TelegramHint(const QString& memoLine);

}  // namespace korvel
