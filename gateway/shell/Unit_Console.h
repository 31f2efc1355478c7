#pragma once
// The debug log: one line per call, "hh:mm:ss.zzz:" + text, into the day's file
// "yyyy.mm.dd_debug.txt" of the debug folder and/or the process console. Both switches
// are off at start, and with both off a line is dropped.
//
// Lines may be written from any thread; a worker's line is handed to the main thread
// (blocking until written) so the file sees lines in one order from one writer.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace korvel {

class DebugLog : public QObject {
    Q_OBJECT
public:
    static DebugLog& instance();

    void setConsole(bool on) { console_ = on; }
    bool console() const { return console_; }
    void setSaveFile(bool on) { saveFile_ = on; }
    bool saveFile() const { return saveFile_; }
    // The debug folder (with trailing separator); the files are named by the clock's date.
    void setFolder(const QString& folder) { folder_ = folder; }
    QString fileFor(const QDateTime& when) const;

    // Where console lines go (default stdout); tests capture them.
    void setConsoleSink(std::function<void(const QByteArray&)> sink) { consoleSink_ = std::move(sink); }

    void write(const QString& text, bool lineEnd);

private:
    DebugLog() = default;
    Q_INVOKABLE void writeHere(const QString& text, bool lineEnd);
    void writeConsole(const QByteArray& bytes);

    bool console_ = false;
    bool saveFile_ = false;
    QString folder_;
    std::function<void(const QByteArray&)> consoleSink_;
};

void WriteLog(const QString& text);
// An 8-bit text in the local encoding.
void WriteLogA(const QByteArray& text);
// Only when the caller's own switch is set.
void WriteLogIf(bool enabled, const QString& text);
// Without line end: the next line continues it.
void WriteLogNoLineEnd(const QString& text);

} // namespace korvel
