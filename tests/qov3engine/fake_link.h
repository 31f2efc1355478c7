// A receiver host without sockets: serves a byte stream in chosen read sizes and records
// what the receiver does with it.
#pragma once

#include "cqovrecv.h"
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qovtest {

class FakeLink : public QovReceiverHost {
public:
    // Bytes served to the receiver in order; receive copies from pos onward and never rewinds.
    std::vector<uint8_t> stream;
    size_t pos = 0;
    std::vector<size_t> splits;  // read sizes in turn; empty = whatever is asked
    size_t nextSplit = 0;
    bool closed = false;
    bool dropFiles = false;  // delete delivered files at once (fuzzing)

    // Holds the last code passed to setLastError; earlier codes are overwritten.
    int32_t lastError = 0;
    int readys = 0;
    int timerStarts = 0;
    unsigned timerMs = 0;
    bool timerRunning = false;
    // One entry for each queueRecord call, holding a copy of the bytes it was given.
    std::vector<std::vector<uint8_t>> queued;
    std::vector<std::u16string> storedRecords;  // record characters of each delivery
    std::vector<std::string> storedFiles;
    int messages = 0;
    bool fatal = false;
    std::vector<std::time_t> clockSets;
    std::vector<std::string> traces;
    bool keepTraces = true;

    void append(const std::vector<uint8_t>& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); }
    bool exhausted() const { return pos >= stream.size(); }

    // Behaves like a non-blocking socket read: a positive count of bytes copied, 0 once the stream
    // is used up and closed, or -EAGAIN if it is used up but still open.
    long receive(uint8_t* buffer, size_t size) override
    {
        if (pos >= stream.size())
            return closed ? 0 : -EAGAIN;
        // Example: 10 bytes in the stream, pos 4, size 100, next split 3 gives n = min(100, 6) =
        // 6, then min(6, 3) = 3.
        size_t n = std::min(size, stream.size() - pos);
        // Each split is used once, in turn. A zero split is raised to 1 so every read still moves
        // pos forward. Once the splits run out, only size and the bytes left limit a read.
        if (nextSplit < splits.size())
            n = std::min(n, std::max<size_t>(splits[nextSplit++], 1));
        std::memcpy(buffer, stream.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    }
    // Only records the request; nothing here fires the timer, so a test that wants a time-out must
    // trigger it itself.
    void startNetTimer(unsigned ms) override
    {
        ++timerStarts;
        timerMs = ms;
        timerRunning = true;
    }
    void stopNetTimer() override { timerRunning = false; }
    void setLastError(int32_t code) override { lastError = code; }
    // Also makes later receive calls at the end of the stream return 0, and stops drain.
    void linkClosed() override { closed = true; }
    void queueRecord(const uint8_t* bytes, size_t size) override { queued.emplace_back(bytes, bytes + size); }
    void sendReady() override { ++readys; }
    void storeForService(const CQovSend& record) override
    {
        storedRecords.emplace_back(record.record(), record.record() + record.recordChars());
        // A DataType character of 'F' marks a delivery whose data field holds a file path.
        if (record.record()[qov::wire::send::DataType] == u'F') {
            std::u16string chars(record.record() + qov::wire::send::Data,
                                 record.record() + qov::wire::send::Data + record.dataChars());
            // Strips the space padding. If the field is all spaces, find_last_not_of returns npos,
            // npos + 1 wraps to 0, and the whole string is erased, leaving an empty path.
            chars.erase(chars.find_last_not_of(u' ') + 1);
            std::string path = qov::toUtf8(chars.c_str());
            storedFiles.push_back(path);
            // Deletes each delivered file at once, so long fuzz runs do not fill the temp folder.
            if (dropFiles)
                std::remove(path.c_str());
        }
    }
    void messageArrived(const CQovMessage& message) override
    {
        ++messages;
        // Stays true once any message is fatal; later messages cannot clear it.
        fatal = fatal || message.isFatal();
    }
    void setClock(std::time_t t) override { clockSets.push_back(t); }
    void traceLine(const char* text) override
    {
        if (keepTraces)
            traces.emplace_back(text);
    }
    // Substring search over all recorded traces; always false while keepTraces is off.
    bool traced(const std::string& text) const
    {
        for (const auto& t : traces)
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Runs the receiver until the stream is used up (a bounded number of read events).
inline void drain(CQovReceiver& receiver, FakeLink& link, int maxEvents = 100000)
{
    // Checks exhausted and closed before each handle call, so the loop ends right after the read
    // that takes the last byte, and the receiver does not see the empty read that would follow.
    for (int i = 0; i < maxEvents && !link.exhausted() && !link.closed; ++i)
        receiver.handle();
}

}  // namespace qovtest
