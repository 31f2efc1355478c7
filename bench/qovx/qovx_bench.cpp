// Loading a 1 MB results document against bare expat on the same bytes, and building and
// saving the gateway's results document. Prints the ratios measured in this run.
#include "qovx32.h"
#include "results_builder.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kDocumentBytes = 1024 * 1024;

// A results document of about 1 MB: many result blocks, as a day's dispensings would give.
const std::string& megabyteDocument()
{
    // The immediately invoked lambda runs on the first call only. Every benchmark, and main's MB
    // figure, share the same text.
    static const std::string text = [] {
        CQovPars* parser = CreateParser();
        CQovNode* root = parser->CreateDocument("RESULTS", 1);
        int length = 0;
        // length changes only through the SaveToBuffer call on every 64th block. The loop
        // therefore stops after the first such check that reaches kDocumentBytes, with at most one
        // block added after it. The document ends at or just above 1 MB rather than exactly at it.
        for (int i = 0; length < static_cast<int>(kDocumentBytes); ++i) {
            CQovNode* result = root->AddElement("RESULT");
            result->AddAttribute("OBJECT", "OIL_MANAGEMENT");
            result->AddElement("TITLE")->AddText("\xD6lmanagement & mehr");
            CQovNode* section = result->AddElement("SECTION");
            // Each RESULT holds eight MEAS elements valued i * 8 + m, so the values count up
            // without repeats. For example, block 2 holds 16 to 23.
            for (int m = 0; m < 8; ++m) {
                CQovNode* meas = section->AddElement("MEAS");
                meas->AddAttribute("OBJECT", "DISPENSE");
                meas->AddElement("TITLE")->AddText("Abgabe");
                CQovNode* value = meas->AddElement("VALUE");
                value->AddAttribute("UNIT", "l");
                value->AddText(std::to_string(i * 8 + m).c_str());
            }
            if (i % 64 == 0)
                parser->SaveToBuffer(&length);
        }
        // The text is taken into the string before the parser is deleted.
        std::string document = parser->SaveToBuffer(nullptr);
        parser->Delete();
        return document;
    }();
    return text;
}

// The no-op handlers leave only expat's own parsing in the timed loop. The whole buffer goes in
// one XML_Parse call with the final flag set. A parser is created and freed in every iteration, as
// loadFromBuffer does with its parser.
void bareExpat(benchmark::State& state)
{
    const std::string& text = megabyteDocument();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(
            parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        XML_SetDefaultHandler(parser, [](void*, const XML_Char*, int) {});
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat refused the document");
        XML_ParserFree(parser);
    }
    // Bytes per iteration times the iteration count gives a MB/s figure comparable with
    // loadFromBuffer.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(bareExpat)->Unit(benchmark::kMillisecond);

// Argument 0: the load alone; 1: the load and freeing the tree.
void loadFromBuffer(benchmark::State& state)
{
    const std::string& text = megabyteDocument();
    const bool timeDelete = state.range(0) != 0;
    for (auto _ : state) {
        CQovPars* parser = CreateParser();
        if (parser->LoadFromBuffer(text.c_str()) != 0)
            state.SkipWithError(parser->GetLastErrorText());
        // With argument 0 the timer is paused around Delete. The tree is still freed in every
        // iteration, so memory does not pile up over the run.
        if (!timeDelete)
            state.PauseTiming();
        parser->Delete();
        if (!timeDelete)
            state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(loadFromBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void buildAndSaveResults(benchmark::State& state)
{
    // The process id in the name keeps parallel runs from sharing a file. Every iteration
    // overwrites the same file, and it is removed after the loop.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qovx-bench-" + std::to_string(getpid()))).string();
    for (auto _ : state) {
        CQovPars* parser = CreateParser();
        buildResults(parser, Dispensing{});
        if (parser->SaveToFile(path.c_str()) != 0)
            state.SkipWithError("cannot save");
        parser->Delete();
    }
    std::filesystem::remove(path);
}
BENCHMARK(buildAndSaveResults)->Unit(benchmark::kMicrosecond);

// Keeps the real and CPU time per iteration of each benchmark for the ratios (CPU time is the
// steadier figure on a shared machine).
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> perIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Runs with no iterations are skipped so the division below never divides by zero.
            if (run.iterations <= 0)
                continue;
            const auto n = static_cast<double>(run.iterations);
            // Accumulated seconds divided by iterations give seconds per iteration, stored under
            // names such as loadFromBuffer/0.
            perIteration[run.benchmark_name()] = {run.real_accumulated_time / n, run.cpu_accumulated_time / n};
        }
    }
};

void printLoadRatio(const char* what, const RecordingReporter::Times& load, const RecordingReporter::Times& expat,
                    double megabytes)
{
    // Example: a 1.05 MB document loaded in 0.021 s real gives 50.0 MB/s. Against expat at 0.007 s
    // that is a 3.00x real ratio.
    std::printf("%s: %.1f MB/s, ratio to bare expat %.2fx real, %.2fx CPU (goal <= 4x)\n", what, megabytes / load.real,
                load.real / expat.real, load.cpu / expat.cpu);
}

}  // namespace

int main(int argc, char** argv)
{
    QovxSetMessageHook([](void*, const char*, const char*) {}, nullptr);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& t = reporter.perIteration;
    // The size is taken from the real document, so any overshoot past kDocumentBytes is counted in
    // MB/s.
    const double megabytes = static_cast<double>(megabyteDocument().size()) / (1024.0 * 1024.0);
    // All three names must be present, so a filtered run prints nothing instead of having at()
    // throw.
    if (t.count("bareExpat") && t.count("loadFromBuffer/0") && t.count("loadFromBuffer/1")) {
        const auto& expat = t.at("bareExpat");
        std::printf("bare expat: %.1f MB/s\n", megabytes / expat.real);
        printLoadRatio("LoadFromBuffer", t.at("loadFromBuffer/0"), expat, megabytes);
        printLoadRatio("LoadFromBuffer and Delete", t.at("loadFromBuffer/1"), expat, megabytes);
    }
    if (t.count("buildAndSaveResults")) {
        const auto& save = t.at("buildAndSaveResults");
        // Seconds per iteration times 1e6 give microseconds per document.
        std::printf("results document built and saved: %.1f us per document (%.1f us CPU)\n", save.real * 1e6,
                    save.cpu * 1e6);
    }
    return 0;
}
