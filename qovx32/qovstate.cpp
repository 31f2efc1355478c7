/*
 * Holds the single ProcessState, created on the first call and returned by reference to every
 * caller.
 */
#include "qovstate.h"

namespace qovx {

ProcessState& processState()
{
    static ProcessState state;
    return state;
}

}  // namespace qovx
