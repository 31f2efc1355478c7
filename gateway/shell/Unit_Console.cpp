#include "shell/Unit_Console.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace korvel {

DebugLog& DebugLog::instance()
{
    static DebugLog* log = [] {
        auto* created = new DebugLog;
        // Belongs to the main thread whichever thread asks first.
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return *log;
}

QString DebugLog::fileFor(const QDateTime& when) const
{
    return folder_ + when.toString(QStringLiteral("yyyy.MM.dd_")) + QStringLiteral("debug.txt");
}

void DebugLog::write(const QString& text, bool lineEnd)
{
    if (!console_ && !saveFile_)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != thread() && thread()->isRunning()) {
        QMetaObject::invokeMethod(this, "writeHere", Qt::BlockingQueuedConnection, Q_ARG(QString, text),
                                  Q_ARG(bool, lineEnd));
        return;
    }
    writeHere(text, lineEnd);
}

void DebugLog::writeHere(const QString& text, bool lineEnd)
{
    if (console_ && text == QLatin1String("\r")) {
        writeConsole("\n");
        return;
    }
    const QDateTime now = Clock::now();
    QByteArray line = (now.toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(':') + text).toUtf8();
    if (lineEnd)
        line += '\n';
    if (saveFile_ && !folder_.isEmpty()) {
        // Opened, appended and closed per line: a crash loses nothing already logged.
        QDir().mkpath(folder_);
        QFile file(fileFor(now));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line);
    }
    if (console_)
        writeConsole(line);
}

void DebugLog::writeConsole(const QByteArray& bytes)
{
    if (consoleSink_) {
        consoleSink_(bytes);
        return;
    }
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void WriteLog(const QString& text)
{
    DebugLog::instance().write(text, true);
}

void WriteLogA(const QByteArray& text)
{
    DebugLog::instance().write(QString::fromLocal8Bit(text), true);
}

void WriteLogIf(bool enabled, const QString& text)
{
    if (enabled)
        DebugLog::instance().write(text, true);
}

void WriteLogNoLineEnd(const QString& text)
{
    DebugLog::instance().write(text, false);
}

} // namespace korvel
