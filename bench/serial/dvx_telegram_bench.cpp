// Checksum check and decoding of the two largest status telegrams, against a plain
// memchr scan of the same bytes. Goal: decoding under 20 times the scan, so the serial
// line (at most ~4 KB/s at 38400 baud) costs the gateway next to nothing.
#include "../RecordingReporter.h"

#include "serial/DvxControllerTelegram.h"
#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace korvel::dvx;

// Checking and decoding must each stay under this multiple of the memchr scan's time for the same
// telegram, or PrintRatio marks the row "MISSED"; for example, 300 ns of decoding against a 20 ns
// scan is 15x, which meets the goal.
constexpr double kGoalRatio = 20.0;

const std::string& FourPointTelegram()
{
    // A function-local static is framed once on first use and then shared by every
    // BENCHMARK_CAPTURE and by main's size print, so no benchmark loop pays for building the
    // telegram. Point 4 has only its point and status, so it carries no order, quantity or
    // operator.
    static const std::string t =
        FrameTelegram(BuildFourPointStatusBody(
            7,
            {{.point = 1, .status = 2, .order = "00000012345", .quantityMl = 1250, .operatorField = "7"},
             {.point = 2, .status = 1, .order = "00000054321", .quantityMl = 5000, .operatorField = "12"},
             {.point = 3, .status = 3, .order = "00000047110", .quantityMl = 99999, .operatorField = "3"},
             {.point = 4, .status = 0}},
            "121226", "1430")) +
        "\r\n";
    // The appended CRLF ends the telegram as it arrives from the line, so the scan finds its LF at
    // the very last byte and the reported size counts both bytes.
    return t;
}

const std::string& NineRecordTelegram()
{
    // An immediately invoked lambda builds the nine records inside the static's initialiser, so
    // this also runs only once.
    static const std::string t = [] {
        std::vector<PointState> records;
        // For p = 1..9, p % 6 gives the statuses 1,2,3,4,5,0,1,2,3, and the quantities run from
        // 1000 to 9000 ml.
        for (int p = 1; p <= 9; ++p)
            records.push_back({.point = p,
                               .status = p % 6,
                               .order = std::to_string(10000000 + p),
                               .position = "2",
                               .quantityMl = 1000 * p,
                               .operatorField = std::to_string(p)});
        return FrameTelegram(BuildListStatusBody(36, records, "121226", "1430")) + "\r\n";
    }();
    return t;
}

void MemchrScan(benchmark::State& state, const std::string& telegram)
{
    // The LF is the last byte, so memchr reads the whole telegram once; this is the cheapest full
    // pass and serves as the baseline.
    for (auto _ : state) {
        const void* lf = std::memchr(telegram.data(), '\n', telegram.size());
        benchmark::DoNotOptimize(lf);
    }
}

void ChecksumOk(benchmark::State& state, const std::string& telegram)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TelegramChecksumOk(telegram));
}

void Decode(benchmark::State& state, const std::string& telegram)
{
    for (auto _ : state) {
        DecodeResult r = DecodeReceivedTelegram(telegram);
        // A failed decode marks the run with an error, so a quick rejection is never timed as if
        // it were a decode.
        if (!r.ok())
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(r);
    }
}

// Decoding plus every number the status evaluation reads (quantity and operator of each point).
void DecodeAndParse(benchmark::State& state, const std::string& telegram)
{
    for (auto _ : state) {
        DecodeResult r = DecodeReceivedTelegram(telegram);
        int64_t sum = 0;
        for (const PointReport& p : r.telegram.points())
            sum += p.quantityMl().value_or(0) + p.operatorNumber().value_or(0);
        benchmark::DoNotOptimize(sum);
    }
}

// Each row is named function/form, such as "Decode/four_point", and PrintRatio rebuilds these
// names to pair each row with "MemchrScan/four_point".
BENCHMARK_CAPTURE(MemchrScan, four_point, FourPointTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(ChecksumOk, four_point, FourPointTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(Decode, four_point, FourPointTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(DecodeAndParse, four_point, FourPointTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(MemchrScan, nine_records, NineRecordTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(ChecksumOk, nine_records, NineRecordTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(Decode, nine_records, NineRecordTelegram())->Repetitions(5);
BENCHMARK_CAPTURE(DecodeAndParse, nine_records, NineRecordTelegram())->Repetitions(5);

// withGoal: the goal covers checking and decoding; the numbers are parsed on demand by
// the status evaluation, so that row is shown for information.
void PrintRatio(const RecordingReporter& r, const std::string& what, const std::string& form, size_t bytes,
                bool withGoal)
{
    const std::string name = what + "/" + form;
    const std::string scan = "MemchrScan/" + form;
    // When either row of the pair was not recorded, nothing is printed for it.
    if (!r.has(name, scan))
        return;
    const double ratio = r.ratio(name, scan);
    std::printf("%-14s %-13s %4zu bytes: %7.1f ns per telegram, %5.1fx the memchr scan", what.c_str(), form.c_str(),
                bytes, r.secondsPerIteration.at(name) * 1e9, ratio);
    if (withGoal)
        std::printf(" (goal < %.0fx)%s\n", kGoalRatio, ratio < kGoalRatio ? "" : "  MISSED");
    else
        std::printf(" (for information)\n");
}

}  // namespace

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    RunRecordedBenchmarks(argc, argv, reporter);
    for (const char* what : {"ChecksumOk", "Decode", "DecodeAndParse"}) {
        // The goal covers only the two other rows.
        const bool withGoal = std::string(what) != "DecodeAndParse";
        PrintRatio(reporter, what, "four_point", FourPointTelegram().size(), withGoal);
        PrintRatio(reporter, what, "nine_records", NineRecordTelegram().size(), withGoal);
    }
    return 0;
}
