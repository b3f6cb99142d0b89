// Seeded worlds by the thousand: each seed a world of DAYS simulated days
// (sim/world/world.h) run through the whole program and judged by the
// oracle; reports the simulated years run, the violations found by kind
// with the first seeds that show each, and the wall time. One seed with
// --seed prints its report: the violations and the timeline around them
// (all of it with --timeline); the same seed replays the same run.
//
//   bench_world_years [--seeds N] [--first SEED] [--days DAYS] [--faults LIST] [--jobs J]
//   bench_world_years --seed SEED [--days DAYS] [--faults LIST] [--timeline]
//
// LIST: "all" (the default), "none", kinds separated by commas, or
// "all,-kill" for all but those named. The kinds: see --help.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/world/world.h"
#include "sim/world/world_oracle.h"
#include "sim/world/world_runner.h"

using namespace telomira::world;

namespace {

struct Options {
    long seeds = 100;
    std::uint64_t first = 1;
    std::optional<std::uint64_t> one;
    int days = 30;
    FaultKinds kinds = FaultKinds::all();
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
    bool timeline = false;
};

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: bench_world_years [--seeds N] [--first SEED] [--days DAYS] [--faults LIST] [--jobs J]\n"
                 "       bench_world_years --seed SEED [--days DAYS] [--faults LIST] [--timeline]\n"
                 "LIST: all, none, kinds separated by commas, or all,-KIND,...; the kinds:");
    for (FaultKind kind : allFaultKinds) std::fprintf(to, " %s", std::string(faultKindName(kind)).c_str());
    std::fprintf(to, "\n");
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--timeline")
            o.timeline = true;
        else if (word == "--seeds" && hasValue)
            o.seeds = std::atol(argv[++i]);
        else if (word == "--first" && hasValue)
            o.first = std::strtoull(argv[++i], nullptr, 10);
        else if (word == "--seed" && hasValue)
            o.one = std::strtoull(argv[++i], nullptr, 10);
        else if (word == "--days" && hasValue)
            o.days = std::atoi(argv[++i]);
        else if (word == "--jobs" && hasValue)
            o.jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (word == "--faults" && hasValue) {
            auto kinds = FaultKinds::parse(argv[++i]);
            if (!kinds) return std::nullopt;
            o.kinds = *kinds;
        } else {
            return std::nullopt;
        }
    }
    if (o.seeds < 1 || o.days < 1) return std::nullopt;
    return o;
}

int runOne(const Options& o) {
    const WorldPlan plan = generateWorld(*o.one, o.days, o.kinds);
    const WorldRecord record = runWorld(plan);
    const std::vector<Violation> violations = judgeWorld(plan, record);
    std::fputs(worldReport(plan, record, violations, o.timeline).c_str(), stdout);
    return violations.empty() ? 0 : 1;
}

struct Found {
    long count = 0;
    std::vector<std::uint64_t> seeds;  // the first few that show it
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        usage(stderr);
        return 2;
    }
    const Options& o = *options;
    if (o.one) return runOne(o);

    std::printf("%ld worlds of %d days from seed %llu, faults %s, %u at a time\n", o.seeds, o.days,
                static_cast<unsigned long long>(o.first), o.kinds.text().c_str(), o.jobs);
    std::fflush(stdout);
    std::atomic<long> next{0};
    std::mutex lock;
    std::map<std::string, Found> found;
    long worldsWithViolations = 0, calls = 0, runs = 0, dials = 0;
    std::size_t mostStatus = 0, mostPending = 0, mostWaiting = 0;
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
        for (long i; (i = next++) < o.seeds;) {
            const std::uint64_t seed = o.first + static_cast<std::uint64_t>(i);
            const WorldPlan plan = generateWorld(seed, o.days, o.kinds);
            const WorldRecord record = runWorld(plan);
            const std::vector<Violation> violations = judgeWorld(plan, record);
            std::lock_guard<std::mutex> hold(lock);
            calls += static_cast<long>(plan.calls.size());
            runs += static_cast<long>(record.runs.size());
            dials += static_cast<long>(record.dials.size());
            worldsWithViolations += violations.empty() ? 0 : 1;
            mostStatus = std::max(mostStatus, record.mostStatusBytes);
            mostPending = std::max(mostPending, record.mostPendingBytes);
            mostWaiting = std::max(mostWaiting, record.mostWaitingLogRecords);
            for (const Violation& v : violations) {
                Found& f = found[v.kind];
                ++f.count;
                if (std::find(f.seeds.begin(), f.seeds.end(), seed) == f.seeds.end()) f.seeds.push_back(seed);
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < o.jobs; ++j) workers.emplace_back(work);
    for (std::thread& t : workers) t.join();
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const double years = static_cast<double>(o.seeds) * o.days / 365.25;
    std::printf("simulated %.1f years (%ld calls, %ld runs of the program, %ld dial lines) in %.0f s of wall time\n",
                years, calls, runs, dials, wallSeconds);
    std::printf("at most %zu bytes of status text, %zu of the pending file, %zu call-log records waiting\n", mostStatus,
                mostPending, mostWaiting);
    long total = 0;
    for (const auto& [kind, f] : found) total += f.count;
    std::printf("%ld violations in %ld of %ld worlds\n", total, worldsWithViolations, o.seeds);
    for (const auto& [kind, f] : found) {
        std::vector<std::uint64_t> seeds = f.seeds;
        std::sort(seeds.begin(), seeds.end());
        std::printf("  %6ld  %s  (%zu worlds; seeds", f.count, kind.c_str(), seeds.size());
        for (std::size_t i = 0; i < std::min<std::size_t>(5, seeds.size()); ++i)
            std::printf(" %llu", static_cast<unsigned long long>(seeds[i]));
        std::printf(")\n");
    }
    return total == 0 ? 0 : 1;
}
