/*
 * Tests the error and socket-error text lookups and the trace machinery: a listener callback that
 * receives each formatted line, UTF-16 to UTF-8 conversion, and the trace file written when
 * QOVTRACE is set. The file tests run their body in an EXPECT_EXIT child and then read, in the
 * parent, the file the child left behind. childFolder gives parent and child the same folder, and
 * isTraceLine checks the fixed layout of each written line.
 */
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <fstream>

#include "errors.h"
#include "trace.h"
#include "testutil.h"

// Codes 0, -17, -46 and -54 have their own texts, while -55, -60 and the positive 1 are all
// expected to get the same 'undefined error code' fallback.
TEST(ErrorText, TableAndOutside)
{
    const struct {
        int32_t code;
        std::string text;
    } cases[] = {
        {0, "no error, successful"},
        {-17, "Data size too big for send structure or buffer"},
        {-46, "invalid unicode format to load data, only UTF - 16 supported"},
        {-54, "Operation is invalid"},
        {-55, "undefined error code"},
        {-60, "undefined error code"},
        {1, "undefined error code"},
    };
    // The code is streamed into the failure message so a mismatch names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(qov::errorText(c.code), c.text) << c.code;
}

TEST(SocketErrorText, WinsockNumbersAndOurErrno)
{
    EXPECT_STREQ(qov::socketErrorText(10004), "(WSAEINTR): Interrupted system call");
    EXPECT_STREQ(qov::socketErrorText(11004), "(WSANO_DATA): No information of the requested type was available");
    EXPECT_STREQ(qov::socketErrorText(10034), "(?\?\?): Unknown error or no error");
    // wsaFromErrno maps POSIX errno values onto Winsock numbers, so a POSIX error can be shown
    // with the Winsock text, as the ECONNRESET case shows with its "Winsock Error 10054" prefix.
    EXPECT_EQ(qov::wsaFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(qov::wsaFromErrno(EWOULDBLOCK), 10035);
    EXPECT_EQ(qov::wsaFromErrno(ETIMEDOUT), 10060);
    EXPECT_STREQ(qov::winsockErrorString(qov::wsaFromErrno(ECONNRESET)),
                 "Winsock Error 10054 (WSAECONNRESET): Connection was reset by peer");
    // Every number of the table has its own text.
    int known = 0;
    // rfind(..., 0) != 0 is a starts-with test, so this counts the codes from 10000 to 11099 whose
    // text is not the fallback; exactly 51 must be known.
    for (int code = 10000; code < 11100; ++code)
        known += std::string(qov::socketErrorText(code)).rfind("(?\?\?)", 0) != 0;
    EXPECT_EQ(known, 51);
}

namespace {

// Collects what the listener received: the number of calls, and the text and instance of the
// latest line.
struct Seen {
    int lines = 0;
    std::string last;
    int instance = 0;
};

// Has the callback signature setTraceListener takes; user is the Seen pointer given at
// registration, cast back.
void remember(void* user, const qov::TraceLine& line)
{
    auto* seen = static_cast<Seen*>(user);
    ++seen->lines;
    seen->last = line.text;
    seen->instance = line.instance;
}

}  // namespace

TEST(Trace, ListenerSeesEveryLine)
{
    Seen seen;
    // Two lines reach the listener, and once it is unset with nullptr the third trace must not
    // arrive, so lines stays 2; traceError renders -13 into the "*** Detected error ... ***" form.
    qov::setTraceListener(remember, &seen);
    qov::trace(7, "SetNotification: Using message code %d", 10900);
    qov::traceError(7, -13);
    qov::setTraceListener(nullptr, nullptr);
    qov::trace(7, "not seen");
    EXPECT_EQ(seen.lines, 2);
    EXPECT_EQ(seen.last, "*** Detected error -13: service is not connected ***");
    EXPECT_EQ(seen.instance, 7);
    // U+00FC must become two UTF-8 bytes, and the emoji, a surrogate pair in UTF-16, a single
    // four-byte sequence.
    EXPECT_EQ(qov::toUtf8(u"M\u00fcller \U0001F600"), "M\xC3\xBCller \xF0\x9F\x98\x80");
}

// The switch is read once per process, so the file is checked in a fresh child process.
// The child re-runs the test body, so the folder is handed to it through the environment.
// "[hh:mm:ss,mmm] <instance> / <thread>  - <text>"
bool isTraceLine(const std::string& line, int instance, const std::string& text)
{
    // sscanf must fill all six numbers, and %n, which the return value does not count, stores how
    // far matching got through "  - "; used stays 0 if matching stopped earlier, so
    // line.substr(used) is the message text.
    int h = -1, m = -1, sec = -1, ms = -1, inst = -1, used = 0;
    long thread = -1;
    if (std::sscanf(line.c_str(), "[%2d:%2d:%2d,%3d] %d / %ld  - %n", &h, &m, &sec, &ms, &inst, &thread, &used) != 6 ||
        used == 0)
        return false;
    // %2d also accepts one digit or a sign, so the separators are checked at fixed places: with
    // two-digit fields and three-digit milliseconds ':' sits at 3 and 6, ',' at 9 and ']' at 13.
    return line.size() > 14 && line[3] == ':' && line[6] == ':' && line[9] == ',' && line[13] == ']' &&
           inst == instance && thread > 0 && line.substr(used) == text;
}

std::filesystem::path childFolder(const char* name)
{
    // The first caller creates temp/qov3_<name>_<pid> and stores it in QOV3_TEST_DIR_<name>; a
    // child, which inherits the environment, finds the variable and reuses that path instead of
    // making a folder under its own pid.
    const std::string var = std::string("QOV3_TEST_DIR_") + name;
    if (const char* known = std::getenv(var.c_str()))
        return known;
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string("qov3_") + name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv(var.c_str(), dir.c_str(), 1);
    return dir;
}

TEST(TraceDeathTest, FileStartsWithTheStartLineAndWritesOneLinePerTrace)
{
    // With the threadsafe style gtest starts the child by re-executing the test binary, so the
    // child has none of the parent's trace state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dir = childFolder("trace");
    // In the child: chdir so qovtrace.txt lands in the folder, switch tracing on, write two lines
    // and exit; 2 means chdir failed and 3 that tracing did not turn on, and only 0 passes.
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0)
                _exit(2);
            setenv("QOVTRACE", "1", 1);
            qov::trace(3, "CQovServ constructor, DId=%s, DLoc=%s", "PLAX_00000", "WS1");
            qov::trace(3, "second");
            _exit(qov::traceFileEnabled() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(dir / "qovtrace.txt");
    std::string start, first, second;
    std::getline(in, start);
    std::getline(in, first);
    std::getline(in, second);
    const std::string dashes(16, '-');
    int day = 0, month = 0, year = 0;
    EXPECT_EQ(std::sscanf(start.c_str(), "---------------- %2d.%2d.%4d ", &day, &month, &year), 3) << start;
    // Positions 16, 19 and 22 are the blank after the 16 dashes and the two dots of the date,
    // which %2d alone would not enforce.
    EXPECT_EQ(start.substr(16, 1) + start.substr(19, 1) + start.substr(22, 1), " ..") << start;
    // 33 characters: " start new trace " is 17, followed by 16 dashes.
    EXPECT_EQ(start.substr(start.size() - 33), " start new trace " + dashes) << start;
    EXPECT_TRUE(isTraceLine(first, 3, "CQovServ constructor, DId=PLAX_00000, DLoc=WS1")) << first;
    EXPECT_TRUE(isTraceLine(second, 3, "second")) << second;
    std::filesystem::remove_all(dir);
}

TEST(TraceDeathTest, FileIsMovedAsideAtItsLimitAndStartsAnew)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dir = childFolder("tracecap");
    const std::string filler(200, 'x');
    // The child writes about two and a half times kTraceFileLimit in 200-character lines and then
    // "last", so the file reaches its limit at least twice.
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0)
                _exit(2);
            setenv("QOVTRACE", "1", 1);
            for (long written = 0; written < qov::kTraceFileLimit * 5 / 2; written += long(filler.size()))
                qov::trace(4, "%s", filler.c_str());
            qov::trace(4, "last");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto current = dir / "qovtrace.txt";
    const auto old = dir / "qovtrace.old.txt";
    ASSERT_TRUE(std::filesystem::exists(old));
    // The current file must be below the limit, and the moved-aside file at or above it but by
    // less than 512 bytes, so the move happens at the first write past the limit.
    EXPECT_LT(std::filesystem::file_size(current), static_cast<uintmax_t>(qov::kTraceFileLimit));
    EXPECT_GE(std::filesystem::file_size(old), static_cast<uintmax_t>(qov::kTraceFileLimit));
    EXPECT_LT(std::filesystem::file_size(old), static_cast<uintmax_t>(qov::kTraceFileLimit) + 512);
    std::ifstream in(current);
    std::string start, line, last;
    std::getline(in, start);
    EXPECT_NE(start.find(" start new trace "), std::string::npos) << start;
    while (std::getline(in, line))
        last = line;
    EXPECT_TRUE(isTraceLine(last, 4, "last")) << last;
    std::filesystem::remove_all(dir);
}

TEST(TraceDeathTest, NoFileWhileTheSwitchIsOff)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dir = childFolder("notrace");
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0)
                _exit(2);
            setenv("QOVTRACE", "0", 1);
            qov::trace(3, "nothing");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // With QOVTRACE=0 the trace call must not create the file at all.
    EXPECT_FALSE(std::filesystem::exists(dir / "qovtrace.txt"));
    std::filesystem::remove_all(dir);
}
