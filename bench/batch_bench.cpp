// A batch as users run one: vorsen-cli rs on 100 generated records of 16,384
// samples (dt 0.005 s, one column), 1 damping ratio x the default 300 periods,
// reports written to a temporary folder. Rows: one file at a time on one
// thread (--jobs 1 --threads 1), and the default (every usable processor,
// files in parallel). Time is the wall time of the whole call; counters:
// cpu_per_wall = CPU time of the call (user + system, all its threads) / wall
// time, records_per_second of wall time, and records_per_cpu_second.

#include "spectra/SpectraEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int RecordCount = 100;
constexpr int SampleCount = 16384;
constexpr double TimeStep = 0.005; // s

// Band-limited noise under a rise, plateau and decay, about 0.3 g at its peak;
// each record its own seed and corner.
void WriteRecord(const fs::path& path, std::uint64_t seed) {
    std::uint64_t state = seed;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
    };
    const double pi = 3.141592653589793;
    const double omega = 2 * pi * (1.0 + static_cast<double>(seed % 7));
    double u = 0;
    double v = 0;
    std::string text;
    text.reserve(SampleCount * 14);
    char line[32];
    for (int i = 0; i < SampleCount; ++i) {
        const double noise = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * pi * uniform());
        const double a = noise / std::sqrt(TimeStep) - 2 * 0.5 * omega * v - omega * omega * u;
        v += a * TimeStep;
        u += v * TimeStep;
        const double t = static_cast<double>(i) / SampleCount;
        const double envelope =
            t < 0.1 ? (t / 0.1) * (t / 0.1) : (t < 0.4 ? 1.0 : std::exp(-6 * (t - 0.4)));
        std::snprintf(line, sizeof line, "%.6e\n",
                      0.002 * (omega * v + omega * omega * u) * envelope);
        text += line;
    }
    std::ofstream(path, std::ios::binary) << text;
}

// The records, written once into a temporary folder removed at exit.
const std::vector<std::string>& Records() {
    static const std::vector<std::string> files = [] {
        std::string pattern = (fs::temp_directory_path() / "vorsen-batch-bench-XXXXXX").string();
        static const fs::path folder = ::mkdtemp(pattern.data());
        std::atexit([] { fs::remove_all(folder); });
        std::vector<std::string> paths;
        for (int k = 0; k < RecordCount; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "record%03d.txt", k);
            const fs::path path = folder / name;
            WriteRecord(path, 1000 + static_cast<std::uint64_t>(k));
            paths.push_back(path.string());
        }
        return paths;
    }();
    return files;
}

double CpuSecondsOfChildren() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs vorsen-cli with `options` on every record; false when it failed.
bool RunBatch(const std::vector<std::string>& options, const std::string& out) {
    std::vector<std::string> args = {VORSEN_CLI_PATH, "rs", "--dt", "0.005", "--out", out};
    args.insert(args.end(), options.begin(), options.end());
    const std::vector<std::string>& files = Records();
    args.insert(args.end(), files.begin(), files.end());
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        quiet = quiet != nullptr ? std::freopen("/dev/null", "w", stderr) : nullptr;
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Batch(benchmark::State& state, std::vector<std::string> options) {
    Records();
    const fs::path out =
        fs::temp_directory_path() / ("vorsen-batch-bench-out-" + std::to_string(::getpid()));
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSecondsOfChildren();
        const auto start = std::chrono::steady_clock::now();
        if (!RunBatch(options, out.string())) {
            state.SkipWithError("vorsen-cli failed");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += CpuSecondsOfChildren() - cpuBefore;
    }
    fs::remove_all(out);
    if (wall > 0) {
        const double runs = static_cast<double>(state.iterations());
        state.counters["cpu_per_wall"] = cpu / wall;
        state.counters["records_per_second"] = RecordCount * runs / wall;
        state.counters["records_per_cpu_second"] = cpu > 0 ? RecordCount * runs / cpu : 0;
        state.counters["processors"] = UsableProcessorCount();
    }
}

} // namespace

BENCHMARK_CAPTURE(Batch, one_file_at_a_time_one_thread, {"--jobs", "1", "--threads", "1"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Batch, default_all_processors, {})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
