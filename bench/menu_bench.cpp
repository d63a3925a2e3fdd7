// Loading and scanning a full-size menu file: 65533 bytes, 600 items, the last item chosen.
#include "host/menu_file_source.h"
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "shell/memory_run_hooks.h"
#include "shell/menu_bar.h"
#include "shell/menu_file.h"
#include "shell/menu_runner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int Items = 600;
constexpr int ItemsPerTitle = 20;
constexpr std::size_t FileLength = 65533;

// Thirty titles of twenty items, each item with two command lines; the comment at the end of
// each item's second line is padded so that the file is exactly FileLength bytes.
std::string make_menu()
{
    // The first `extra` items get one more padding character.
    auto build = [](std::size_t pad, std::size_t extra) {
        std::string text;
        char buf[64];
        for (int i = 0; i < Items; ++i) {
            if (i % ItemsPerTitle == 0) {
                std::snprintf(buf, sizeof buf, "&Title %02d\r\n", i / ItemsPerTitle);
                text += buf;
            }
            std::snprintf(buf, sizeof buf, " Item &%03d\r\n  x = %d\r\n", i, i);
            text += buf;
            text += "  y = strcat(\"item\", x) ; ";
            text.append(pad + (static_cast<std::size_t>(i) < extra ? 1 : 0), '-');
            text += "\r\n";
        }
        return text;
    };
    const std::size_t base = build(0, 0).size();
    if (base > FileLength) throw std::logic_error("menu does not fit");
    const std::size_t pad = (FileLength - base) / Items;
    std::string text = build(pad, (FileLength - base) % Items);
    if (text.size() != FileLength) throw std::logic_error("menu has the wrong length");
    return text;
}

constexpr int LastItem = shell::FirstItemId + Items - 1;
// The last item's two command lines, as the runner hands them over.
const std::string LastItemLines = [] {
    const std::string text = make_menu();
    return text.substr(text.rfind("  x = "));
}();

struct Shell {
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    shell::MenuModel bar;
    shell::MemoryRunHooks hooks;
    shell::MenuRunner runner{in, bar, hooks};

    Shell() { mem.menu_source.write(std::string(shell::DefaultMenuFileName), make_menu()); }
};

// The load that builds the bar from the menu source, then choosing the last item up to the
// moment its lines would run: re-open, stamp check, re-read, scan, the item's block.
void load_and_find(benchmark::State& state, shell::MenuRunner& runner)
{
    runner.clear_first_start();
    for (auto _ : state) {
        runner.menu_file().path_valid = false;
        if (!runner.load_menu()) state.SkipWithError("load failed");
        shell::ItemLines lines;
        if (!runner.find_item(LastItem, shell::StartMode::Normal, lines) || !lines.run) state.SkipWithError("not found");
        benchmark::DoNotOptimize(lines.block().data());
    }
    shell::ItemLines lines;
    if (!runner.find_item(LastItem, shell::StartMode::Normal, lines) || lines.block() != LastItemLines)
        state.SkipWithError("wrong lines");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * FileLength);
}

// The aim's measure, from the in-memory menu source.
void BM_LoadAndFindLastItem(benchmark::State& state)
{
    Shell s;
    load_and_find(state, s.runner);
    if (s.mem.dialogs.shown().size() != 0) state.SkipWithError("a box was shown");
}
BENCHMARK(BM_LoadAndFindLastItem)->Unit(benchmark::kMicrosecond);

// The same from a real file through the Linux menu source (open, fstat, read).
void BM_LoadAndFindLastItemFromDisk(benchmark::State& state)
{
    namespace fs = std::filesystem;
    char dir_template[] = "/tmp/menu_bench.XXXXXX";
    if (!::mkdtemp(dir_template)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path dir = dir_template;
    std::ofstream(dir / "BAYLARK.BLM", std::ios::binary) << make_menu();
    {
        platform::MemoryServices mem;
        host::HostMenuSource source({dir.string()});
        const platform::Services m = mem.services();
        script::Interpreter in{platform::Services{m.dialogs, m.pump, m.clock, m.environment, m.profile, m.input, m.files,
                                                  source, m.file_system, m.clipboard, m.dll, m.workdir, m.desktop},
                               library::catalogue()};
        shell::MenuModel bar;
        shell::MemoryRunHooks hooks;
        shell::MenuRunner runner{in, bar, hooks};
        load_and_find(state, runner);
        if (mem.dialogs.shown().size() != 0) state.SkipWithError("a box was shown");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_LoadAndFindLastItemFromDisk)->Unit(benchmark::kMicrosecond);

// The load from the menu source, then the scan of a text read beforehand (the re-read not
// counted), as first measured.
void BM_LoadAndScanLastItem(benchmark::State& state)
{
    Shell s;
    const std::string text = make_menu();
    const int last = shell::FirstItemId + Items - 1;
    for (auto _ : state) {
        s.runner.menu_file().path_valid = false;
        if (!s.runner.load_menu()) state.SkipWithError("load failed");
        const shell::ScanOutcome scan = shell::scan_menu(text, last, shell::StartMode::Normal);
        if (scan.failed) state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(scan.start);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * FileLength);
}
BENCHMARK(BM_LoadAndScanLastItem)->Unit(benchmark::kMicrosecond);

void BM_ScanLastItem(benchmark::State& state)
{
    const std::string text = make_menu();
    const int last = shell::FirstItemId + Items - 1;
    for (auto _ : state) benchmark::DoNotOptimize(shell::scan_menu(text, last, shell::StartMode::Normal));
}
BENCHMARK(BM_ScanLastItem)->Unit(benchmark::kMicrosecond);

// The whole menu command: re-open, stamp check, read, scan and run the item's two lines.
void BM_RunLastItem(benchmark::State& state)
{
    Shell s;
    s.runner.clear_first_start();
    s.runner.load_menu();
    const int last = shell::FirstItemId + Items - 1;
    for (auto _ : state) s.runner.run_menu_command(last, 0);
    if (s.mem.dialogs.shown().size() != 0) state.SkipWithError("a box was shown");
}
BENCHMARK(BM_RunLastItem)->Unit(benchmark::kMicrosecond);

} // namespace
