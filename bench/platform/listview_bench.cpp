// Sorted insertion into ListView: 10,000 and 20,000 rows with order-number captions in
// arrival order. Goal: twice the rows cost at most 2.5 times the time (no quadratic work).
#include "../RecordingReporter.h"

#include "platform/ListView.h"

#include <cstdio>
#include <random>

namespace {

constexpr double kGoalRatio = 2.5;

// Order numbers as a dealer system hands them out (7 digits, some with a branch
// letter), in no particular order, one to three positions per order.
const QStringList& OrderCaptions(int rows)
{
    static std::map<int, QStringList> cache;
    QStringList& captions = cache[rows];
    if (captions.isEmpty()) {
        std::mt19937 rng(4711);
        while (captions.size() < rows) {
            const unsigned number = 2000000 + rng() % 7000000;
            const QString caption = (rng() % 5 == 0 ? QStringLiteral("W") : QString()) + QString::number(number);
            for (unsigned pos = 0, n = 1 + rng() % 3; pos < n && captions.size() < rows; ++pos)
                captions << caption;
        }
    }
    return captions;
}

void SortedInsert(benchmark::State& state)
{
    const QStringList& captions = OrderCaptions(static_cast<int>(state.range(0)));
    const QStringList cells{"1", "QOVTXOM007", "", "N", "5.000", "0.000"};
    for (auto _ : state) {
        korvel::ListView view({"ORDER", "POS", "QOVTXOM", "RESULT", "STATUS", "SOLL", "IST"});
        for (const QString& caption : captions)
            view.add(caption, cells);
        benchmark::DoNotOptimize(view.count());
    }
}
BENCHMARK(SortedInsert)->Arg(10000)->Arg(20000)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    RunRecordedBenchmarks(argc, argv, reporter);
    if (reporter.has("SortedInsert/20000", "SortedInsert/10000")) {
        const double ratio = reporter.ratio("SortedInsert/20000", "SortedInsert/10000");
        std::printf("ListView sorted insert: 10,000 rows %.1f ms, 20,000 rows %.1f ms, ratio %.2fx (goal <= %.1fx)%s\n",
                    reporter.secondsPerIteration.at("SortedInsert/10000") * 1e3,
                    reporter.secondsPerIteration.at("SortedInsert/20000") * 1e3, ratio, kGoalRatio,
                    ratio <= kGoalRatio ? "" : "  MISSED");
    }
    return 0;
}
