// Throughput of a service towards netman-peer over loopback, against a raw TCP transfer of
// the same bytes in the same run: bursts of 4096-byte SEND records and a 10 MB file in BLOB
// blocks, each counted when the receiving end has all of it. The counters split the sending
// thread's wall time into queuing (the client's SendData), waiting on the event descriptor and
// the loop's work, with the loop passes per burst. Also the CPU an idle logged-in service takes.
#include "netman.h"
#include "qov3.h"
#include "qovmsg.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr size_t kRecordBytes = 4096;
constexpr int kBurst = 1000;              // records per burst
constexpr size_t kFileBytes = 10u << 20;  // 10 MB

std::string loopbackAddress()
{
    std::random_device rd;
    return "127." + std::to_string(1 + rd() % 254) + "." + std::to_string(rd() % 256) + "." +
           std::to_string(1 + rd() % 254);
}

std::u16string u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The receiving end's progress wakes nobody: waits look again after this step, the same for
// the raw baseline and the library (a millisecond would be a tenth of a burst).
constexpr timespec kWaitStep{0, 50'000};

// Where the sending thread's wall time goes: the client's calls queuing records, waiting in
// the loop for the event descriptor (the socket not taking data, or nothing due), and the
// loop's own work (flushing the ring). A host loop runs the library exactly like this:
// poll on QovGetEventFd, then QovProcessEvents(0).
struct WallTime {
    using Clock = std::chrono::steady_clock;
    double queue = 0, wait = 0, work = 0;
    long passes = 0;

    static double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
    void pump()
    {
        auto t0 = Clock::now();
        pollfd p{QovGetEventFd(), POLLIN, 0};
        ppoll(&p, 1, &kWaitStep, nullptr);
        wait += since(t0);
        auto t1 = Clock::now();
        QovProcessEvents(0);
        work += since(t1);
        ++passes;
    }
    template <class F>
    void queueing(F f)
    {
        auto t0 = Clock::now();
        f();
        queue += since(t0);
    }
    void report(benchmark::State& state, long bursts) const
    {
        const double total = queue + wait + work;
        if (total <= 0 || bursts <= 0)
            return;
        state.counters["queue_share"] = queue / total;
        state.counters["wait_share"] = wait / total;
        state.counters["work_share"] = work / total;
        state.counters["passes_per_burst"] = static_cast<double>(passes) / static_cast<double>(bursts);
    }
};

// The peer in a thread and one logged-in service on this thread.
struct Link {
    std::string address = loopbackAddress();
    std::unique_ptr<netman::NetmanPeer> peer;
    std::thread thread;
    IQovServ* service = nullptr;

    Link()
    {
        netman::PeerOptions o;
        o.address = address;
        o.logRecords = false;  // measure the library, not the peer's log and disk
        o.keepFiles = false;
        peer = std::make_unique<netman::NetmanPeer>(o, netman::OrderBook{});
        std::string error;
        if (!peer->start(error)) {
            std::fprintf(stderr, "peer: %s\n", error.c_str());
            std::exit(1);
        }
        thread = std::thread([this] { peer->run(); });
        service = CreateQovService(nullptr, u"QOVTXOM013", u"BENCH", u'1', u'1', 9, u"bench", u"bench", u'1', 0, 1, 0);
        service->SetAddress(u16(address).c_str());
        waitForPeer(1);
    }
    ~Link()
    {
        service->Delete();
        for (int i = 0; i < 50; ++i)
            QovProcessEvents(10);
        peer->stop();
        thread.join();
    }
    WallTime time;
    void waitForPeer(uint64_t records)
    {
        while (peer->recordsReceived() < records)
            time.pump();
    }
};

IQovSend* orderRecord()
{
    IQovSend* rec = CreateQovSend(nullptr);
    IQovReference* ref = CreateQovReference(nullptr);
    ref->SetIdAndStr(u'5', u"4711");
    rec->SetReference(ref);
    ref->Delete();
    rec->SetOperation(u'U');
    rec->SetPos(1);
    std::u16string data(1847, u'o');
    IQovData* block = CreateQovData(data.c_str(), 1847);
    rec->SetData(block);
    block->Delete();
    return rec;
}

double rawRate = 0, recordRate = 0, fileRate = 0, recordDrainRate = 0, fileDrainRate = 0;

// Raw baseline: the same bytes in 4096-byte writes over a loopback connection, drained by a thread.
void BM_RawTcp(benchmark::State& state)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    listen(listener, 1);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int server = accept(listener, nullptr, nullptr);
    std::atomic<uint64_t> drained{0};
    std::thread drain([server, &drained] {
        std::vector<uint8_t> buf(65536);
        for (ssize_t n; (n = recv(server, buf.data(), buf.size(), 0)) > 0;)
            drained += static_cast<uint64_t>(n);
    });
    std::vector<uint8_t> record(kRecordBytes, 'r');
    size_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            total += static_cast<size_t>(send(client, record.data(), record.size(), 0));
        // A burst counts when the other end has it, as for the library below.
        while (drained < total)
            ppoll(nullptr, 0, &kWaitStep, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    shutdown(client, SHUT_WR);
    drain.join();
    close(client);
    close(server);
    close(listener);
}

void BM_ServiceRecords(benchmark::State& state)
{
    Link link;
    IQovSend* rec = orderRecord();
    uint64_t expected = link.peer->recordsReceived();
    size_t total = 0;
    link.time = WallTime{};
    long bursts = 0;
    for (auto _ : state) {
        link.time.queueing([&] {
            for (int i = 0; i < kBurst; ++i)
                link.service->SendData(rec, 0);
        });
        expected += kBurst;
        link.waitForPeer(expected);
        total += kBurst * kRecordBytes;
        ++bursts;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    link.time.report(state, bursts);
    rec->Delete();
}

// A plain socket that only counts what arrives, in place of the peer: the library's own share.
struct Drain {
    std::string address = loopbackAddress();
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    std::atomic<uint64_t> drained{0};
    std::thread thread;
    IQovServ* service = nullptr;

    Drain()
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(23232);
        inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener, 1);
        thread = std::thread([this] {
            int server = accept(listener, nullptr, nullptr);
            std::vector<uint8_t> buf(65536);
            for (ssize_t n; (n = recv(server, buf.data(), buf.size(), 0)) > 0;)
                drained += static_cast<uint64_t>(n);
            close(server);
        });
        service = CreateQovService(nullptr, u"QOVTXOM013", u"BENCH", u'1', u'1', 9, u"bench", u"bench", u'1', 0, 1, 0);
        service->SetAddress(u16(address).c_str());
        waitFor(318);
    }
    ~Drain()
    {
        service->Delete();
        for (int i = 0; i < 50; ++i)
            QovProcessEvents(10);
        thread.join();
        close(listener);
    }
    WallTime time;
    void waitFor(uint64_t bytes)
    {
        while (drained < bytes)
            time.pump();
    }
};

void BM_ServiceRecordsToDrain(benchmark::State& state)
{
    Drain drain;
    IQovSend* rec = orderRecord();
    uint64_t expected = drain.drained;
    size_t total = 0;
    drain.time = WallTime{};
    long bursts = 0;
    for (auto _ : state) {
        drain.time.queueing([&] {
            for (int i = 0; i < kBurst; ++i)
                drain.service->SendData(rec, 0);
        });
        expected += kBurst * kRecordBytes;
        drain.waitFor(expected);
        total += kBurst * kRecordBytes;
        ++bursts;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    drain.time.report(state, bursts);
    rec->Delete();
}

std::filesystem::path makeFile()
{
    auto path = std::filesystem::temp_directory_path() / ("qov3engine_bench_" + std::to_string(getpid()));
    std::ofstream out(path, std::ios::binary);
    std::string chunk(1 << 20, 'f');
    for (size_t i = 0; i < kFileBytes / chunk.size(); ++i)
        out << chunk;
    return path;
}

IQovSend* fileRecord(const std::filesystem::path& path)
{
    IQovSend* rec = orderRecord();
    IQovFile* file = CreateQovFile(u16(path.string()).c_str());
    rec->SetData(file);
    file->Delete();
    return rec;
}

void BM_ServiceFileToDrain(benchmark::State& state)
{
    auto path = makeFile();
    Drain drain;
    IQovSend* rec = fileRecord(path);
    size_t total = 0;
    drain.time = WallTime{};
    long bursts = 0;
    for (auto _ : state) {
        uint64_t before = drain.drained;
        drain.time.queueing([&] { drain.service->SendData(rec, 0); });
        drain.waitFor(before + kFileBytes);
        total += kFileBytes;
        ++bursts;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    drain.time.report(state, bursts);
    rec->Delete();
    std::filesystem::remove(path);
}

void BM_ServiceFile(benchmark::State& state)
{
    auto path = makeFile();
    Link link;
    IQovSend* rec = fileRecord(path);
    size_t total = 0;
    link.time = WallTime{};
    long bursts = 0;
    for (auto _ : state) {
        uint64_t before = link.peer->bytesReceived();
        link.time.queueing([&] { link.service->SendData(rec, 0); });
        while (link.peer->bytesReceived() - before < kFileBytes)
            link.time.pump();
        total += kFileBytes;
        ++bursts;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    link.time.report(state, bursts);
    rec->Delete();
    std::filesystem::remove(path);
}

// CPU time of an idle logged-in service over two seconds of wall time.
void BM_IdleService(benchmark::State& state)
{
    Link link;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end)
            QovProcessEvents(1000);
        getrusage(RUSAGE_THREAD, &after);
        double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                     (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                     (after.ru_utime.tv_usec - before.ru_utime.tv_usec) * 1e-6 +
                     (after.ru_stime.tv_usec - before.ru_stime.tv_usec) * 1e-6;
        state.counters["cpu_percent"] = cpu / 2.0 * 100.0;
    }
}

// Three repetitions each, and the medians compared: a shared machine swings a lot.
BENCHMARK(BM_RawTcp)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ServiceRecords)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ServiceRecordsToDrain)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ServiceFileToDrain)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ServiceFile)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_IdleService)->Unit(benchmark::kMillisecond)->Iterations(1);

// Collects the byte rates of the three transfers to print their ratios at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;  // the median of the repetitions stands for the benchmark
            auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end())
                continue;
            const std::string name = r.benchmark_name().substr(0, r.benchmark_name().find('/'));
            double rate = it->second.value;
            if (name == "BM_RawTcp")
                rawRate = rate;
            else if (name == "BM_ServiceRecords")
                recordRate = rate;
            else if (name == "BM_ServiceRecordsToDrain")
                recordDrainRate = rate;
            else if (name == "BM_ServiceFile")
                fileRate = rate;
            else if (name == "BM_ServiceFileToDrain")
                fileDrainRate = rate;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("QOVBROADCAST", "127.0.0.1", 0);  // never a broadcast onto the real network
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (rawRate > 0) {
        std::printf("records of 4096 bytes vs raw TCP: %.2f (goal >= 0.5)\n", recordRate / rawRate);
        std::printf("10 MB file in BLOB blocks vs raw TCP: %.2f (goal >= 0.6)\n", fileRate / rawRate);
        std::printf("library alone (into a draining socket): records %.2f, file %.2f\n", recordDrainRate / rawRate,
                    fileDrainRate / rawRate);
    }
    benchmark::Shutdown();
    return 0;
}
