// Process-wide live-object counters, one per class, shown by the debug window's object info.
#pragma once

#include <atomic>

namespace qov {

enum class ObjClass {
    Serv,
    Com,
    Link,
    Ready,
    Send,
    Header,
    Reference,
    Data,
    File,
    Vehicle,
    Order,
    Blob,
    Message,
    Count_
};

long liveObjects(ObjClass c);
void countCreated(ObjClass c);
void countDestroyed(ObjClass c);

// Member that keeps the counter of its owner's class: construct, copy and destroy with it.
template <ObjClass C>
struct LiveCounter {
    LiveCounter() { countCreated(C); }
    LiveCounter(const LiveCounter&) { countCreated(C); }
    LiveCounter& operator=(const LiveCounter&) = default;
    ~LiveCounter() { countDestroyed(C); }
};

}  // namespace qov
