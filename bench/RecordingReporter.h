#pragma once
// Console reporter that also keeps each benchmark's CPU time per iteration (steadier than wall time on a shared machine), so a program
// can print ratios against a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                // With repetitions the fastest run counts: other load on the machine only adds time.
                const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
                auto [it, fresh] =
                    secondsPerIteration.try_emplace(run.run_name.function_name + nameSuffix(run), seconds);
                if (!fresh && seconds < it->second)
                    it->second = seconds;
            }
    }

    static std::string nameSuffix(const Run& run)
    {
        return run.run_name.args.empty() ? std::string() : "/" + run.run_name.args;
    }

    bool has(const std::string& a, const std::string& b) const
    {
        return secondsPerIteration.count(a) && secondsPerIteration.count(b);
    }
    double ratio(const std::string& a, const std::string& b) const
    {
        return secondsPerIteration.at(a) / secondsPerIteration.at(b);
    }
};

// Runs the benchmarks selected on the command line and returns their recorded times.
inline void RunRecordedBenchmarks(int& argc, char** argv, RecordingReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
