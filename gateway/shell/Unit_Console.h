#pragma once
// The debug log: one line per call, "hh:mm:ss.zzz:" + text, into the day's file
// "yyyy.mm.dd_debug.txt" of the debug folder and/or the process console. Both switches
// are off at start, and with both off a line is dropped. Files are created readable by
// the owner only; files older than the kept days are deleted at the first line of a day.
//
// Lines may be written from any thread. While the main thread's event loop runs, a
// worker's line is handed to it (the worker waits until it is written) so the file sees
// lines in one order from one writer. Once the loop has ended (the application's
// aboutToQuit) nobody would take the line: the worker then writes it itself, under the
// same lock, instead of waiting for ever.

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace korvel {

class DebugLog : public QObject {
    Q_OBJECT
public:
    static DebugLog& instance();

    // Debug files of this many days (today included) are kept; 0 keeps all.
    static constexpr int kDefaultKeepDays = 30;

    void setConsole(bool on) { console_ = on; }
    bool console() const { return console_; }
    void setSaveFile(bool on) { saveFile_ = on; }
    bool saveFile() const { return saveFile_; }
    void setKeepDays(int days) { keepDays_ = days; }
    int keepDays() const { return keepDays_; }
    // The debug folder (with trailing separator); the files are named by the clock's date.
    void setFolder(const QString& folder);
    QString fileFor(const QDateTime& when) const;

    // Where console lines go (default stdout); tests capture them.
    void setConsoleSink(std::function<void(const QByteArray&)> sink);

    // Whether worker lines go through the main thread's event loop; switched off when
    // that loop has ended.
    void setHandOffToMainThread(bool on);

    void write(const QString& text, bool lineEnd);

private:
    struct HandOff;

    DebugLog() = default;
    void attachToApplication();
    void handToMainThread(const QString& text, bool lineEnd);
    bool claim(HandOff& job);
    void writeHere(const QString& text, bool lineEnd);
    void writeConsole(const QByteArray& bytes);
    void removeExpiredFiles(const QDate& today);

    std::atomic<bool> console_ = false;
    std::atomic<bool> saveFile_ = false;
    std::atomic<int> keepDays_ = kDefaultKeepDays;
    std::atomic<bool> attached_ = false;

    // Guards the folder, the sink and the writing itself.
    mutable std::mutex writeLock_;
    QString folder_;
    std::function<void(const QByteArray&)> consoleSink_;
    QDate expiredRemovedOn_;

    // Guards the hand-off state of waiting workers.
    std::mutex handOffLock_;
    std::condition_variable handOffChanged_;
    bool handOff_ = true;
};

void WriteLog(const QString& text);

// While one lives on a thread, every debug-log line that thread writes starts with
// "SIM:": traffic the controller simulator injects is told from real traffic in the log,
// although it runs through the same code. Nests.
class SimulatedTraffic {
public:
    explicit SimulatedTraffic(bool on = true);
    ~SimulatedTraffic();
    SimulatedTraffic(const SimulatedTraffic&) = delete;
    SimulatedTraffic& operator=(const SimulatedTraffic&) = delete;
    static bool active();

private:
    bool on_;
};
// An 8-bit text in the local encoding.
void WriteLogA(const QByteArray& text);
// Only when the caller's own switch is set.
void WriteLogIf(bool enabled, const QString& text);
// Without line end: the next line continues it.
void WriteLogNoLineEnd(const QString& text);

}  // namespace korvel
