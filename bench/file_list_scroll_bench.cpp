// Scrolling the file list through 100,000 entries as NewLark draws it: each step moves one
// column (the scroll bar's arrow), and the whole list is repainted through the QPainter canvas
// into an image of a 1280 x 900 window, in the SHORT and the LONG display.
#include "bench/bench_listing.h"
#include "browser/file_list.h"
#include "host/qt/display_font.h"
#include "host/qt/qt_canvas.h"
#include "platform/memory_file_system.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct ScrollSetup {
    browser::Listing listing;
    platform::MemoryFileSystem fs;
    browser::RecordingLauncher launcher;
    browser::TextMetrics metrics;
    script::IntlSettings intl;
    host::qt::DisplayFont font = host::qt::measure_display_font();
    std::unique_ptr<browser::FileList> list;

    ScrollSetup(std::size_t entries, browser::DisplayType type)
    {
        const QFontMetrics fm(font.font);
        metrics = {font.cell.width, font.cell.height, fm.leading()};
        list = std::make_unique<browser::FileList>(listing, fs, launcher, metrics, intl);
        bench::fill_listing(listing, entries, type);
        list->resize(1280, 900, 16);
        list->invalidations().take();
    }
};

void scroll_step(benchmark::State& state, browser::DisplayType type)
{
    ScrollSetup s(100000, type);
    QImage image(1280, 900, QImage::Format_RGB32);
    int direction = 1;
    for (auto _ : state) {
        // Back and forth over the whole range.
        if (s.list->scroll_bar().position >= s.list->scroll_bar().maximum) direction = -1;
        if (s.list->scroll_bar().position <= 0) direction = 1;
        s.list->scroll(direction > 0 ? browser::ScrollCode::LineDown : browser::ScrollCode::LineUp);
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        host::qt::QtCanvas canvas(p, s.font.font, s.font.cell.width, Qt::white, Qt::black);
        s.list->paint(canvas, s.list->invalidations().bounds());
        s.list->invalidations().take();
    }
    state.counters["cells"] = s.list->cells();
}

void BM_ScrollStepShort(benchmark::State& state) { scroll_step(state, browser::DisplayType::Short); }
void BM_ScrollStepLong(benchmark::State& state) { scroll_step(state, browser::DisplayType::Long); }

} // namespace

BENCHMARK(BM_ScrollStepShort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStepLong)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
