// Send ring of the connection engine: up to 4095 waiting records of at most 4096 bytes,
// written in order. A record the socket took only in part continues from where it stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "wire.h"

class CQovSendRing {
public:
    static constexpr size_t kSlots = 4096;  // one slot stays free: 4095 records wait at most
    static constexpr size_t kMaxRecordBytes = qov::wire::kMaxRecordBytes;

    // 0, or -17 for a record above 4096 bytes, -5 when the ring is full. Nothing is queued then.
    int32_t push(const uint8_t* data, size_t len);

    bool empty() const { return read_ == write_; }
    size_t records() const { return (write_ + kSlots - read_) % kSlots; }
    size_t queuedBytes() const { return queuedBytes_; }

    // The front record from where writing stopped; empty when nothing waits.
    const uint8_t* frontData() const;
    size_t frontRemaining() const;
    const std::vector<uint8_t>& frontRecord() const { return slots_[read_]; }
    // The k-th waiting record (0 = front), whole; k < records().
    const std::vector<uint8_t>& at(size_t k) const { return slots_[(read_ + k) % kSlots]; }
    // Marks n more bytes of the front record as written; true when it is complete (and gone).
    bool advance(size_t n);
    // A new link never saw the start of a half-written record: write it again from its start.
    void restartFront() { offset_ = 0; }
    size_t clear();  // frees everything, returns the number of records dropped

    // Held while a record is queued and during a whole flush; re-entrant on one thread.
    std::recursive_mutex& lock() { return lock_; }

    // Buffers of written records kept for the next ones: a burst freed and allocated again
    // would cost the process a page fault per page and its zeroing, each time.
    static constexpr size_t kSpareBuffers = 128;

private:
    std::vector<std::vector<uint8_t>> slots_ = std::vector<std::vector<uint8_t>>(kSlots);
    std::vector<std::vector<uint8_t>> spare_;
    size_t read_ = 0;
    size_t write_ = 0;
    size_t offset_ = 0;  // bytes of the front record already written
    size_t queuedBytes_ = 0;
    std::recursive_mutex lock_;
};
