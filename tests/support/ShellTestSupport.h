/*
 * Gives each test a fresh temporary data root with its folders created, and routes the debug log
 * into the console list instead of a file; plain file read and write helpers sit beside it. SetUp
 * must run before folders or console are used. TearDown clears the sink, which captures this
 * fixture, so later log lines cannot reach a destroyed test.
 */
#pragma once
// A data root of its own for each test, with the debug log captured.

#include "platform/Dialogs.h"
#include "shell/DataFolders.h"
#include "shell/Unit_Console.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace korvel::test {

inline QString readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // On failure the assertion returns from this function, so nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folders = DataFolders::forRoot(root.path(), root.path());
        SetUserFolders(folders);
        ASSERT_TRUE(CreateDataFolders(folders, nullptr));
        DebugLog& log = DebugLog::instance();
        log.setFolder(folders.DirUserDebugFiles);
        log.setSaveFile(false);
        log.setConsole(true);
        // Each log line lands in console, trimmed of surrounding whitespace.
        log.setConsoleSink([this](const QByteArray& line) { console << QString::fromUtf8(line).trimmed(); });
        if (HeadlessDialogs* dialogs = Dialogs::headless())
            dialogs->clearShown();
    }
    void TearDown() override
    {
        DebugLog::instance().setConsole(false);
        DebugLog::instance().setSaveFile(false);
        DebugLog::instance().setConsoleSink({});
    }
    // Console lines without their time stamp.
    QStringList logged() const
    {
        QStringList texts;
        for (const QString& line : console)
            texts << line.mid(13);
        return texts;
    }

    QTemporaryDir root;
    DataFolders folders;
    QStringList console;
};

}  // namespace korvel::test
