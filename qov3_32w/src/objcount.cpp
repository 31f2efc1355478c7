/*
 * Keeps one atomic live count per ObjClass value, indexed by its enum number; static storage
 * starts every count at zero.
 */
#include "objcount.h"

namespace qov {

namespace {

std::atomic<long> counters[static_cast<int>(ObjClass::Count_)];

}  // namespace

long liveObjects(ObjClass c)
{
    return counters[static_cast<int>(c)].load();
}

void countCreated(ObjClass c)
{
    counters[static_cast<int>(c)].fetch_add(1);
}

void countDestroyed(ObjClass c)
{
    counters[static_cast<int>(c)].fetch_sub(1);
}

}  // namespace qov
