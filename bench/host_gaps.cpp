// How much of the processor the machine itself takes away. Each thread is pinned to one
// processor and does nothing but read the clock; any step between two readings longer than
// 50 µs is time the thread did not run although it had a processor to itself. A step during
// which the thread was switched out was taken by another task of this system; a step without a
// switch was taken below the scheduler: by interrupts, and on a virtual machine by the host
// running something else on that processor. Wake-up latencies that the other benchmarks
// report cannot be lower than what this shows at the same time.
//
//   build/bench/host_gaps [threads] [seconds]      (default: one per processor, 2 s)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

int64_t NowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Gaps {
    int count = 0;
    int64_t totalNs = 0;
    int64_t longestNs = 0;
    int switched = 0;   // of count, those during which the thread was switched out
    int64_t longestUnswitchedNs = 0;
};

long Switches() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw + usage.ru_nvcsw;
}

constexpr int64_t kGapNs = 50000;

Gaps Watch(int processor, int64_t durationNs) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
    Gaps gaps;
    long switches = Switches();
    int64_t previous = NowNs();
    const int64_t end = previous + durationNs;
    for (int64_t now = previous; now < end; previous = now) {
        now = NowNs();
        const int64_t step = now - previous;
        if (step <= kGapNs) continue;
        ++gaps.count;
        gaps.totalNs += step;
        if (step > gaps.longestNs) gaps.longestNs = step;
        const long nowSwitches = Switches();
        if (nowSwitches != switches) ++gaps.switched;
        else if (step > gaps.longestUnswitchedNs) gaps.longestUnswitchedNs = step;
        switches = nowSwitches;
        now = NowNs();   // the count itself is not a gap
    }
    return gaps;
}

}  // namespace

int main(int argc, char** argv) {
    const int processors = int(::sysconf(_SC_NPROCESSORS_ONLN));
    const int threads = argc > 1 ? std::atoi(argv[1]) : processors;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    if (threads < 1 || threads > processors || seconds <= 0) {
        std::fprintf(stderr, "usage: host_gaps [threads 1..%d] [seconds]\n", processors);
        return 2;
    }
    std::vector<Gaps> gaps(size_t(threads), Gaps{});
    std::vector<std::thread> watchers;
    for (int i = 0; i < threads; ++i)
        watchers.emplace_back([&, i] { gaps[size_t(i)] = Watch(i, int64_t(seconds * 1e9)); });
    for (std::thread& t : watchers) t.join();
    std::printf("Steps over 50 µs in a pinned thread that only reads the clock, %.1f s\n", seconds);
    std::printf("%10s %8s %10s %12s %14s %24s\n", "processor", "gaps", "switched", "lost (ms)", "longest (µs)",
                "longest unswitched (µs)");
    for (int i = 0; i < threads; ++i) {
        const Gaps& g = gaps[size_t(i)];
        std::printf("%10d %8d %10d %12.1f %14.0f %24.0f\n", i, g.count, g.switched, double(g.totalNs) / 1e6,
                    double(g.longestNs) / 1e3, double(g.longestUnswitchedNs) / 1e3);
    }
    return 0;
}
