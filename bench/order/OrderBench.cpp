// A workshop with a large order book: 5,000 positions in ListViewRVL.
//  - intake of the positions through LookupSend and a row fill, against filling a plain
//    vector of the same rows, and against the linear LookupSend scan;
//  - 100 waiting requests answered by one release check, against a plain scan of 5,000
//    captions per request.
#include "MainFormFakes.h"
#include "order/FrmMain.h"
#include "order/LocalFormat.h"

#include <benchmark/benchmark.h>
#include <qov3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace korvel;

namespace {

// 5,000 positions in groups of five per order, which makes 1,000 orders, plus 100 release
// requests.
constexpr int Positions = 5000;
constexpr int PositionsPerOrder = 5;
constexpr int Requests = 100;

// Five consecutive positions share one order number: indices 0 to 4 give 100000, and 4999 gives
// 100999.
QString orderNumber(int i)
{
    return QString::number(100000 + i / PositionsPerOrder);
}

// Position within the order runs from 1 to 5, and the order identifier alternates between odd and
// even indices.
IQovSend* makeSend(int i)
{
    IQovSend* send = CreateQovSend(nullptr);
    IQovHeader* header = CreateQovHeader(nullptr);
    header->SetDId(u"PLAX_00000");
    send->SetHeader(header);
    header->Delete();
    IQovReference* reference = CreateQovReference(nullptr);
    const std::u16string order = orderNumber(i).toStdU16String();
    reference->SetIdAndStr(u'5', order.c_str());
    send->SetReference(reference);
    reference->Delete();
    send->SetPos(i % PositionsPerOrder + 1);
    IQovOrder* data = CreateQovOrder(nullptr);
    data->SetOrderDId(i % 2 ? u"QOVTXOM010" : u"QOVTXOM013");
    data->SetNominalAmount(5);
    send->SetData(data);
    data->Delete();
    return send;
}

// The network's order book, made once: intake copies from it.
const std::vector<IQovSend*>& orderBook()
{
    // The book is built on the first call only, so every benchmark and iteration reads the same
    // sends.
    static const std::vector<IQovSend*> book = [] {
        std::vector<IQovSend*> sends;
        for (int i = 0; i < Positions; ++i)
            sends.push_back(makeSend(i));
        return sends;
    }();
    return book;
}

void intake(TFormMain& form, IQovSend* send)
{
    // The row LookupSend returns for the send and a freshly created order object go to RvlRowFill;
    // the object is deleted right after the fill.
    const int row = form.LookupSend(send);
    auto* order = static_cast<IQovOrder*>(send->CreateData());
    form.RvlRowFill(row, send, order);
    order->Delete();
}

// The tests' recording fakes; what they record is dropped between iterations, off the clock.
using test::FakeDebugLog;
using test::FakeOrderService;
using test::FakeSerialLink;

// Baseline: the same number of rows as plain strings, six texts each, kept alive for the optimizer
// by DoNotOptimize.
void PlainRowVector5000(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::pair<QString, QStringList>> rows;
        for (int i = 0; i < Positions; ++i)
            rows.emplace_back(orderNumber(i), QStringList{QString::number(i % PositionsPerOrder + 1), "QOVTXOM010", "",
                                                          "N", "5,000", "0,000"});
        benchmark::DoNotOptimize(rows.data());
    }
}

void Intake5000(benchmark::State& state)
{
    FakeDebugLog log;
    for (auto _ : state) {
        // Copying the book and building the form happen while paused. The pause at 591 also sits
        // before the block ends, so the form's destruction stays off the clock.
        state.PauseTiming();
        log.lines.clear();
        std::vector<IQovSend*> copies;
        for (IQovSend* send : orderBook())
            copies.push_back(CreateQovSend(send));
        {
            TFormMain form;
            form.SetPorts({nullptr, nullptr, nullptr, &log, nullptr, nullptr});
            state.ResumeTiming();
            for (IQovSend* send : copies)
                intake(form, send);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// The same intake when every lookup scans all rows, as a plain reading of LookupSend would.
void LinearLookupIntake5000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<IQovSend*> copies;
        for (IQovSend* send : orderBook())
            copies.push_back(CreateQovSend(send));
        {
            TFormMain form;
            state.ResumeTiming();
            for (IQovSend* send : copies) {
                int row = -1;
                // Scans from the top and stops at the first match. When nothing matches, row stays
                // -1 and is passed to RvlRowFill as is. Because every lookup walks the list, the
                // cost grows with the square of the count, hence only two iterations at 670.
                for (int r = 0; r < form.ListViewRVL.count() && row < 0; ++r)
                    if (QovCmp(form.RvlRowSend(r), send) == 0)
                        row = r;
                auto* order = static_cast<IQovOrder*>(send->CreateData());
                form.RvlRowFill(row, send, order);
                order->Delete();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void PlainCaptionScan5000x100(benchmark::State& state)
{
    std::vector<QString> captions;
    for (int i = 0; i < Positions; ++i)
        captions.push_back(orderNumber(i));
    for (auto _ : state) {
        int hits = 0;
        for (int r = 0; r < Requests; ++r) {
            // Requests pick every 50th position: r = 0 wants 100000, r = 99 wants 100990. Each
            // matches five captions, so hits is 500 per iteration after 500,000 comparisons.
            const QString wanted = orderNumber(r * (Positions / Requests));
            for (const QString& caption : captions)
                hits += caption == wanted;
        }
        benchmark::DoNotOptimize(hits);
    }
}

void ReleaseCheck100Requests(benchmark::State& state)
{
    QTemporaryDir dir;
    FakeDebugLog log;
    FakeSerialLink serial;
    FakeOrderService service;
    TFormMain form;
    form.DirUserData = dir.path() + "/";
    form.SetPorts({&service, &serial, nullptr, &log, nullptr, nullptr});
    // The order book is loaded once, outside the timed loop; each iteration then only re-adds the
    // requests.
    for (IQovSend* send : orderBook())
        intake(form, CreateQovSend(send));
    for (auto _ : state) {
        state.PauseTiming();
        log.lines.clear();
        serial.releases.clear();
        serial.pollingAtRelease.clear();
        service.sent.clear();
        // The requests use the same 100 order numbers as the caption scan, so both benchmarks look
        // up the same orders. They are re-added while paused, so only AuftragsfreigabePruefen is
        // timed.
        for (int r = 0; r < Requests; ++r)
            form.ListViewOrderRequest.add(orderNumber(r * (Positions / Requests)),
                                          {LocalDateTimeText(QDateTime::currentDateTime(), form.Locale),
                                           FormatQuantity(1.5, form.Locale), QString::number(r % 36 + 1), "1", "013",
                                           "Meier", "", "485"});
        state.ResumeTiming();
        form.AuftragsfreigabePruefen();
    }
    // After the last check, the request list must be empty and the active orders non-empty;
    // otherwise the run is marked as failed.
    if (!form.ListViewOrderRequest.isEmpty() || form.ListViewActiveOrders.isEmpty())
        state.SkipWithError("requests were not answered");
}

BENCHMARK(PlainRowVector5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Intake5000)->Unit(benchmark::kMillisecond);
BENCHMARK(LinearLookupIntake5000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainCaptionScan5000x100)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseCheck100Requests)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The name is cut at the first '/', so the suffix added by Iterations(2) still yields
            // the key main looks up. A later repetition overwrites an earlier value.
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            msPerIteration[name] = run.GetAdjustedRealTime();
            cpuMsPerIteration[name] = run.GetAdjustedCPUTime();
        }
    }
    // Wall time (includes waiting for the disk) and CPU time (steadier on a shared machine).
    std::map<std::string, double> msPerIteration;
    std::map<std::string, double> cpuMsPerIteration;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ms = reporter.msPerIteration;
    auto& cpu = reporter.cpuMsPerIteration;
    // operator[] inserts 0 for a benchmark the command-line filter skipped, so the > 0 checks drop
    // lines that lack data.
    if (ms["PlainRowVector5000"] > 0 && ms["Intake5000"] > 0)
        std::printf("intake of %d positions: %.1f ms total (%.1f ms CPU), %.1f x plain row vector (CPU) "
                    "(goal: under 1000 ms)\n",
                    Positions, ms["Intake5000"], cpu["Intake5000"], cpu["Intake5000"] / cpu["PlainRowVector5000"]);
    if (ms["LinearLookupIntake5000"] > 0 && ms["Intake5000"] > 0)
        std::printf("linear LookupSend intake: %.1f ms (%.1f ms CPU), %.1f x the caption lookup (CPU)\n",
                    ms["LinearLookupIntake5000"], cpu["LinearLookupIntake5000"],
                    cpu["LinearLookupIntake5000"] / cpu["Intake5000"]);
    if (ms["PlainCaptionScan5000x100"] > 0 && ms["ReleaseCheck100Requests"] > 0)
        std::printf("release check with %d positions: %.3f ms per request (%.3f ms CPU), %.1f x a plain caption "
                    "scan (CPU) (goal: under 1 ms per request)\n",
                    Positions, ms["ReleaseCheck100Requests"] / Requests, cpu["ReleaseCheck100Requests"] / Requests,
                    cpu["ReleaseCheck100Requests"] / cpu["PlainCaptionScan5000x100"]);
    return 0;
}
