/*
 * Implements the send ring as a circular array of byte vectors indexed by read_ and write_, with
 * one slot always left empty so that full can be told from empty. push copies a record in under
 * the lock and advance consumes the front record. Buffers freed by advance are kept in spare_ for
 * later pushes. push and clear take the lock themselves, but frontData, frontRemaining and advance
 * do not.
 */
#include "cqovring.h"

int32_t CQovSendRing::push(const uint8_t* data, size_t len)
{
    if (len > kMaxRecordBytes)
        return -17;
    std::lock_guard guard(lock_);
    // For example, write_ 4095 wraps to 0; the ring is full when that next slot is read_.
    size_t next = (write_ + 1) % kSlots;
    if (next == read_)
        return -5;
    if (!spare_.empty()) {
        slots_[write_].swap(spare_.back());
        spare_.pop_back();
    }
    slots_[write_].assign(data, data + len);
    queuedBytes_ += len;
    write_ = next;
    return 0;
}

const uint8_t* CQovSendRing::frontData() const
{
    return empty() ? nullptr : slots_[read_].data() + offset_;
}

size_t CQovSendRing::frontRemaining() const
{
    return empty() ? 0 : slots_[read_].size() - offset_;
}

bool CQovSendRing::advance(size_t n)
{
    if (empty())
        return false;
    offset_ += n;
    // Any n that reaches or passes the end completes the record; the cleared buffer keeps its
    // capacity in spare_ until 128 spares exist, and after that it is freed.
    if (offset_ < slots_[read_].size())
        return false;
    queuedBytes_ -= slots_[read_].size();
    if (spare_.size() < kSpareBuffers) {
        spare_.emplace_back().swap(slots_[read_]);
        spare_.back().clear();
    } else {
        std::vector<uint8_t>().swap(slots_[read_]);
    }
    offset_ = 0;
    read_ = (read_ + 1) % kSlots;
    return true;
}

// Also frees the spares and shrinks their vector, so the memory goes back and is not merely kept
// for reuse.
size_t CQovSendRing::clear()
{
    std::lock_guard guard(lock_);
    size_t dropped = 0;
    while (!empty()) {
        std::vector<uint8_t>().swap(slots_[read_]);
        read_ = (read_ + 1) % kSlots;
        ++dropped;
    }
    offset_ = 0;
    queuedBytes_ = 0;
    spare_.clear();
    spare_.shrink_to_fit();
    return dropped;
}
