#pragma once
// Which controller address the next poll goes to, and the on-line state per address.
//
// On-line state of an address (POLLING):
//   0 answered its last telegram; 1, 2, 3 consecutive time-outs (still active); 9 inactive.
//
//        answer                     time-out                  4th time-out
//   any --------> 0 --time-out--> 1 --------> 2 --------> 3 ---------------> 9
//   (Answered)       (TimedOut)                                  (TimedOut, returns lost)
//
// Every active address is polled in ascending order; after each complete pass over the
// active ones exactly one inactive address is probed, the inactive ones taking turns.

#include <array>
#include <cstdint>

namespace korvel::dvx {

inline constexpr uint8_t kOnlineInactive = 9;
inline constexpr uint8_t kOnlineLastActive = 3;

class PollSchedule {
public:
    PollSchedule() { POLLING.fill(kOnlineLastActive); }

    // Index 1..36; index 0 is unused.
    std::array<uint8_t, 37> POLLING{};
    int INT_INAKTIV = 1;
    int INT_AKTIV = 1;
    bool BOOL_PLUG_AND_PLAY = true;

    static bool IsActive(uint8_t state) { return state <= kOnlineLastActive; }
    // A state read from the settings: anything other than 0-3 or 9 counts as 3, so the
    // address is polled once and declared lost at its first time-out.
    static uint8_t Sanitised(int state);

    // The next address to poll (candidate search), or 0 when no address is active or
    // inactive (cannot happen with sanitised states; never loops).
    int NextCandidate();

    // An answer came from address: it is active again.
    void Answered(int address);
    // Address did not answer in time. Returns true when it has just been declared lost.
    bool TimedOut(int address);

private:
    int FindInactive();
    int FindActive();
};

}  // namespace korvel::dvx
