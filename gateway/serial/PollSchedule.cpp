/*
 * Picks the next controller address to poll and tracks each address's on-line state. INT_AKTIV
 * walks the active addresses and INT_INAKTIV the inactive ones; NextCandidate combines both
 * cursors, while Answered and TimedOut move POLLING values between 0, 1-3 and 9.
 */
#include "serial/PollSchedule.h"

#include "serial/DvxTelegram.h"

namespace korvel::dvx {

uint8_t PollSchedule::Sanitised(int state)
{
    if ((state >= 0 && state <= kOnlineLastActive) || state == kOnlineInactive)
        return static_cast<uint8_t>(state);
    return kOnlineLastActive;
}

int PollSchedule::FindInactive()
{
    int candidate = 0;
    for (int a = INT_INAKTIV; a <= kMaxAddress; ++a) {
        if (POLLING[a] == kOnlineInactive) {
            candidate = a;
            // The next probe goes to the following inactive address; finding none, or running past
            // the end, wraps the cursor to 1.
            INT_INAKTIV = a + 1;
            break;
        }
    }
    if (candidate == 0 || INT_INAKTIV > kMaxAddress)
        INT_INAKTIV = 1;
    // This is cleared even when nothing was found, so at most one probe happens per pass.
    BOOL_PLUG_AND_PLAY = false;
    return candidate;
}

int PollSchedule::FindActive()
{
    for (int a = INT_AKTIV; a <= kMaxAddress; ++a) {
        if (IsActive(POLLING[a])) {
            INT_AKTIV = a + 1;
            return a;
        }
    }
    return 0;
}

int PollSchedule::NextCandidate()
{
    // Two rounds are enough: the second starts with a probe for an inactive address and a
    // scan of all active ones from address 1. Finding nothing then means no usable state.
    for (int round = 0; round < 2; ++round) {
        int candidate = BOOL_PLUG_AND_PLAY ? FindInactive() : 0;
        if (candidate == 0)
            candidate = FindActive();
        if (candidate != 0)
            return candidate;
        // A pass over the active addresses has ended: restart at 1 and allow one inactive probe.
        INT_AKTIV = 1;
        BOOL_PLUG_AND_PLAY = true;
    }
    return 0;
}

void PollSchedule::Answered(int address)
{
    if (address >= 1 && address <= kMaxAddress)
        POLLING[address] = 0;
}

bool PollSchedule::TimedOut(int address)
{
    if (address < 1 || address > kMaxAddress)
        return false;
    uint8_t& s = POLLING[address];
    if (s == kOnlineInactive)
        return false;
    // A time-out at state 3 sets the state to 9 and returns true; a time-out at state 1 only sets
    // it to 2.
    if (s >= kOnlineLastActive) {
        s = kOnlineInactive;
        return true;
    }
    ++s;
    return false;
}

}  // namespace korvel::dvx
