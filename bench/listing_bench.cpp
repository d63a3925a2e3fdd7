// DirRead + DirSort of a directory of many files, in each sort order. The directory is made once
// under the temporary directory (BL_BENCH_DIR names an existing one instead) and removed at exit.
#include "browser/listing.h"
#include "host/host_file_system.h"
#include "platform/memory_dialogs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int FileCount = 100000;

struct BenchDirectory {
    fs::path path;
    bool owned = false;

    BenchDirectory()
    {
        if (const char* given = std::getenv("BL_BENCH_DIR")) {
            path = given;
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "bl-listing-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        owned = true;
        // Names of mixed length and extension, sizes spread over a range, a few directories.
        for (int i = 0; i < FileCount; ++i) {
            static const char* ext[] = {".txt", ".c", ".h", ".EXE", "", ".markdown", ".o"};
            const std::string name = "file" + std::to_string((i * 7919) % FileCount) + "_" + std::to_string(i) + ext[i % 7];
            const int fd = ::open((path / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) std::abort();
            if (::ftruncate(fd, (i * 37) % 65536) != 0) std::abort();
            ::close(fd);
        }
        for (int i = 0; i < 100; ++i) fs::create_directory(path / ("dir" + std::to_string(i)));
    }
    ~BenchDirectory()
    {
        if (owned) {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    }
};

BenchDirectory& bench_directory()
{
    static BenchDirectory dir;
    return dir;
}

void BM_DirReadDirSort(benchmark::State& state)
{
    const fs::path& dir = bench_directory().path;
    host::HostFileSystem files({host::HostDrive{'C', dir.string(), 3}}, {}, {}, {});
    platform::MemoryDialogs dialogs;
    browser::Listing listing;
    listing.requested_sort = static_cast<browser::SortOrder>(state.range(0));
    // SHORT in NAME or KIND order reads names and kinds only; LONG reads every entry's status.
    listing.display_type = static_cast<browser::DisplayType>(state.range(1));
    for (auto _ : state) {
        browser::DirRead(listing, files, dialogs, platform::Owner::MainWindow);
        browser::DirSort(listing, dialogs, platform::Owner::MainWindow);
        benchmark::DoNotOptimize(listing.index.data());
    }
    state.counters["entries"] = static_cast<double>(listing.count());
    state.SetLabel(std::string(std::array{"NAME", "SIZE", "KIND", "DATE"}[static_cast<std::size_t>(state.range(0))]) +
                   (state.range(1) ? " LONG" : " SHORT"));
}

BENCHMARK(BM_DirReadDirSort)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// DirSort alone, of a listing read once: the sort order is applied afresh each time.
void BM_DirSort(benchmark::State& state)
{
    const fs::path& dir = bench_directory().path;
    host::HostFileSystem files({host::HostDrive{'C', dir.string(), 3}}, {}, {}, {});
    platform::MemoryDialogs dialogs;
    browser::Listing listing;
    listing.display_type = browser::DisplayType::Long; // every detail read here, none while sorting
    browser::DirRead(listing, files, dialogs, platform::Owner::MainWindow);
    const std::vector<std::uint32_t> read_order = listing.index;
    listing.requested_sort = static_cast<browser::SortOrder>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        listing.index = read_order;
        listing.applied_sort = browser::NotSorted;
        state.ResumeTiming();
        browser::DirSort(listing, dialogs, platform::Owner::MainWindow);
        benchmark::DoNotOptimize(listing.index.data());
    }
    state.SetLabel(std::array{"NAME", "SIZE", "KIND", "DATE"}[static_cast<std::size_t>(state.range(0))]);
}

BENCHMARK(BM_DirSort)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
