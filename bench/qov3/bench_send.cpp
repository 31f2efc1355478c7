// Encode and decode of a full order SEND record (4096 bytes, 1847-character order),
// against a plain memcpy of 4096 bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cqovorder.h"
#include "cqovsend.h"

namespace {

// Builds one SEND record with a header, a reference, operation U, position 1 and a filled order
// whose comment is 100 copies of one character. Each header and reference is released with Delete
// right after its setter. The order is a local object passed by address. The finished record is
// returned by value and used by both the encode and decode benchmarks.
CQovSend makeOrderSend()
{
    CQovSend send;
    IQovHeader* h = CreateQovHeader(nullptr);
    h->SetDId(u"PLAX_00000");
    h->SetDLoc(u"NETMAN");
    send.SetHeader(h);
    h->Delete();
    IQovReference* r = CreateQovReference(nullptr);
    r->SetIdAndStr(u'5', u"A-4711");
    send.SetReference(r);
    r->Delete();
    send.SetOperation(u'U');
    send.SetPos(1);
    CQovOrder order;
    order.SetCustNr(u"K100");
    order.SetCustLastName(u"Mustermann");
    order.SetVehLicPlate(u"M AB 123");
    order.SetNominalAmount(4.5);
    order.SetOrderComment(std::u16string(100, u'c').c_str());
    send.SetData(&order);
    return send;
}

// This is the baseline that the ratio lines divide by. DoNotOptimize and ClobberMemory keep the
// compiler from dropping the copy. SetItemsProcessed reports one item per copy, so its rate
// compares directly with one record per iteration.
void Memcpy4096(benchmark::State& state)
{
    std::vector<uint8_t> from(4096, 0x5A), to(4096);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void EncodeOrderSend(benchmark::State& state)
{
    // The record is built once outside the loop, so only encode is timed. The buffer has
    // QOV_SEND_MAX_SIZE bytes, so any encoded record fits.
    const CQovSend send = makeOrderSend();
    std::vector<uint8_t> out(QOV_SEND_MAX_SIZE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(send.encode(out.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// What the receiver and the client do with an arriving order: decode, then CreateData.
void DecodeOrderSendAndCreateData(benchmark::State& state)
{
    std::vector<uint8_t> wire(QOV_SEND_MAX_SIZE);
    // The record is encoded once, and the vector is cut to the length encode returns, so decode
    // sees exactly the encoded bytes.
    wire.resize(makeOrderSend().encode(wire.data()));
    CQovSend send;
    for (auto _ : state) {
        // A nonzero return counts as a failed decode.
        if (send.decode(wire.data(), wire.size()) != 0)
            state.SkipWithError("decode failed");
        // CreateData and Delete run in every iteration, so allocating and freeing the order object
        // are part of the measured time.
        IQovData* order = send.CreateData();
        benchmark::DoNotOptimize(order->GetDataPtr());
        order->Delete();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Memcpy4096);
BENCHMARK(EncodeOrderSend);
BENCHMARK(DecodeOrderSendAndCreateData);

// Keeps each benchmark's time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps only per-iteration runs, skipping aggregates. No Unit is set for
    // these benchmarks, so the adjusted real time is in nanoseconds per record.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                nsPerRecord[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nsPerRecord;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a name that did not run, for example one removed by a filter. The
    // ratios are then skipped.
    const double base = reporter.nsPerRecord["Memcpy4096"];
    if (base <= 0)
        return 0;
    for (const char* name : {"EncodeOrderSend", "DecodeOrderSendAndCreateData"}) {
        const double t = reporter.nsPerRecord[name];
        if (t > 0)
            std::printf("%-30s %10.0f records/s  %6.1f x memcpy(4096)\n", name, 1e9 / t, t / base);
    }
    std::printf("goal: decode + CreateData under 50 x memcpy(4096)\n");
    return 0;
}
