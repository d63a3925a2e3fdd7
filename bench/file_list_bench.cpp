// File list painting: one full paint and one cell update, for listings of growing size. Both
// should cost the same whatever the listing's size: only visible cells are walked.
#include "bench/bench_listing.h"
#include "browser/file_list.h"
#include "platform/memory_file_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Counts the operations instead of drawing them.
class CountingCanvas : public browser::Canvas {
public:
    void text(int, int, std::string_view t, browser::TextBackground) override { m_ops += t.size() > 0; }
    void rectangle(const browser::Rect&, browser::Pen, std::optional<browser::Colour>) override { ++m_ops; }
    void invert(const browser::Rect&) override { ++m_ops; }
    void line(int, int, int, int, browser::Pen) override { ++m_ops; }
    long long ops() const { return m_ops; }

private:
    long long m_ops = 0;
};

struct ListSetup {
    browser::Listing listing;
    platform::MemoryFileSystem fs;
    browser::RecordingLauncher launcher;
    browser::TextMetrics metrics{8, 16, 0};
    script::IntlSettings intl;
    browser::FileList list{listing, fs, launcher, metrics, intl};

    ListSetup(std::size_t entries, browser::DisplayType type)
    {
        bench::fill_listing(listing, entries, type);
        listing.records[0].marked = 1;
        // A 1280 x 900 list window.
        list.resize(1280, 900, 16);
        list.scroll(browser::ScrollCode::ThumbPosition, list.scroll_bar().maximum / 2);
        listing.cursor = list.first_visible() + 3;
        list.invalidations().take();
    }
};

void full_paint(benchmark::State& state, browser::DisplayType type)
{
    ListSetup s(static_cast<std::size_t>(state.range(0)), type);
    CountingCanvas canvas;
    for (auto _ : state) s.list.paint(canvas, s.list.client_rect());
    benchmark::DoNotOptimize(canvas.ops());
    state.counters["cells"] = s.list.cells();
}

// A Space press: the cursor's mark toggles, one cell is invalidated and repainted.
void cell_update(benchmark::State& state, browser::DisplayType type)
{
    ListSetup s(static_cast<std::size_t>(state.range(0)), type);
    CountingCanvas canvas;
    for (auto _ : state) {
        s.list.key_down(browser::Key::Space, browser::ShiftKey::Released);
        s.list.paint(canvas, s.list.invalidations().bounds());
        s.list.invalidations().take();
    }
    benchmark::DoNotOptimize(canvas.ops());
}

void BM_FullPaintShort(benchmark::State& state) { full_paint(state, browser::DisplayType::Short); }
void BM_FullPaintLong(benchmark::State& state) { full_paint(state, browser::DisplayType::Long); }
void BM_CellUpdateShort(benchmark::State& state) { cell_update(state, browser::DisplayType::Short); }
void BM_CellUpdateLong(benchmark::State& state) { cell_update(state, browser::DisplayType::Long); }

BENCHMARK(BM_FullPaintShort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_FullPaintLong)->Arg(1000)->Arg(100000);
BENCHMARK(BM_CellUpdateShort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_CellUpdateLong)->Arg(1000)->Arg(100000);

} // namespace
