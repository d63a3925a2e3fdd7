// NewLark's views on the offscreen platform: the menu bar built from a menu file (rows,
// columns, states refreshed as a drop-down opens, choosing an item runs it), and keys and
// mouse reaching the browser models.
#include "apps/newlark/about_box.h"
#include "apps/newlark/main_window.h"
#include "apps/newlark/newlark_state.h"
#include "host/host_drives.h"
#include "script/interpreter.h"
#include "tests/support/timer_phase.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QMessageBox>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// CR LF lines.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

const std::string TestMenu = crlf({
    "  Started = 1",
    "  ViewLong = 1",
    "  ViewHidden = '-'",
    "&View",
    " &Short",
    "  chosen = 'short'",
    " &Long",
    "  chosen = 'long'",
    " &Hidden",
    "  chosen = 'hidden'",
    " |&Wide",
    "  chosen = 'wide'",
    " _&Plain",
    "  chosen = 'plain'",
    "&Files",
    " &Make",
    "  chosen = 'make'",
    " &Wait",
    "  display(10, 'Wait', 'Waiting')",
    "  after = 1",
    "|&Second row",
    " &One",
    "  chosen = 'one'",
});

// Answers every message box that opens as a user would: reads it and presses its default
// button (Return), so a test goes on while the program shows its boxes.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    texts.push_back((box->windowTitle() + " | " + box->text()).toStdString());
                    QTest::keyClick(box, Qt::Key_Return);
                }
        });
        m_timer.start();
    }
    std::vector<std::string> texts;

private:
    QTimer m_timer;
};

class NewLarkWidgets : public ::testing::Test {
protected:
    // The menu file the test starts with; an empty text means no file at all.
    virtual std::string menu_text() const { return TestMenu; }
    // Whether the profile is a readable file; else a directory stands in its place.
    virtual bool readable_profile() const { return true; }
    // More files for drive C's root.
    virtual void add_files(const fs::path&) const {}

    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("newlark-widgets-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "c" / "SUB");
        fs::create_directories(m_dir / "d");
        std::ofstream(m_dir / "d" / "ONLY.TXT") << "x";
        for (const char* name : {"ALPHA.TXT", "BETA.TXT", "NOTES.TXT", "ZETA.TXT"})
            std::ofstream(m_dir / "c" / name) << "x";
        add_files(m_dir / "c");
        if (!menu_text().empty()) std::ofstream(m_dir / "c" / "TEST.BLM", std::ios::binary) << menu_text();
        const std::string profile = (m_dir / "win.ini").string();
        if (!readable_profile()) fs::create_directories(profile);
        std::ofstream(profile) << "[NewLark]\nBetaWarn=0\n[Drives]\nC=" << (m_dir / "c").string()
                               << "\nD=" << (m_dir / "d").string() << "\n";
        host::ProfileFile probe(profile);
        auto file_system = std::make_unique<host::HostFileSystem>(
            host::detect_drives(host::configured_drives(probe, m_dir.string())), host::configured_devices(probe),
            m_dir.string(), std::vector<std::string>{});
        state = std::make_unique<newlark::NewLarkState>(profile, std::move(file_system));
        state->runner.menu_file().file_name = (m_dir / "c" / "TEST.BLM").string();
        // No About box in a test: as a second instance shows none at start.
        state->already_running = true;
        QFont font("Monospace");
        font.setStyleHint(QFont::TypeWriter);
        browser::TextMetrics metrics{8, 16, 0};
        state->create_browser(font, metrics);
        window = std::make_unique<newlark::MainWindow>(*state);
        window->resize(640, 400);
        // Registered, so that other parts' refresh messages reach it as in the program.
        ASSERT_TRUE(window->register_window());
        window->show();
        // The start-up chain: menu load, About (skipped), start-up block.
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    void TearDown() override
    {
        window.reset();
        state.reset();
        fs::remove_all(m_dir);
    }
    std::string var(const char* name) { return script::variable_text(state->in, name).value_or("<undefined>"); }
    newlark::MenuBarWidget& bar() { return *window->menu_bar(); }
    int title_index(const std::string& title)
    {
        const auto d = state->bar.bar().dropdowns;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].title == title) return static_cast<int>(i) + 1; // after the system menu
        return -1;
    }

    BoxAnswerer boxes;
    fs::path m_dir;
    std::unique_ptr<newlark::NewLarkState> state;
    std::unique_ptr<newlark::MainWindow> window;
};

TEST_F(NewLarkWidgets, StartUpChainRunsTheStartUpBlock)
{
    EXPECT_EQ(var("Started"), "1");
    EXPECT_FALSE(state->runner.first_start());
}

TEST_F(NewLarkWidgets, BarHasRowsAndTheSystemMenuFirst)
{
    ASSERT_EQ(bar().title_count(), 4); // system menu, View, Files, Second row
    EXPECT_EQ(bar().row_count(), 2);
    const int second = title_index("&Second row");
    ASSERT_GT(second, 0);
    EXPECT_EQ(bar().title_rect(second).top(), bar().row_height());
    EXPECT_EQ(bar().title_rect(second).left(), 0);
    EXPECT_EQ(bar().title_rect(title_index("&Files")).top(), 0);
    // A bar too narrow for a row wraps it; never a title off the bar.
    window->resize(60, 300);
    QApplication::processEvents();
    EXPECT_GE(bar().row_count(), 3);
    for (int i = 0; i < bar().title_count(); ++i) EXPECT_EQ(bar().title_rect(i).left(), 0) << i;
}

TEST_F(NewLarkWidgets, DropDownHasColumnsAndStatesRefreshedAtEachOpening)
{
    ASSERT_TRUE(bar().open(title_index("&View")));
    newlark::DropDownPopup* popup = bar().popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->column_count(), 2);
    const auto& entries = popup->dropdown().entries;
    ASSERT_EQ(entries.size(), 6u); // Short, Long, Hidden | Wide, separator, Plain
    EXPECT_EQ(popup->column_of(0), 0);
    EXPECT_EQ(popup->column_of(3), 1);
    EXPECT_GT(popup->entry_rect(3).left(), popup->entry_rect(0).right());
    EXPECT_EQ(popup->entry_rect(3).top(), popup->entry_rect(0).top());
    EXPECT_TRUE(entries[1].checked);
    EXPECT_TRUE(entries[2].grayed);
    EXPECT_FALSE(entries[0].checked || entries[0].grayed);
    EXPECT_EQ(entries[4].kind, shell::EntryKind::Separator);
    popup->close();
    QApplication::processEvents();

    // The variables change: the next opening shows it.
    script::set_variable(state->in, "ViewLong", "0", 0, script::vflag::String);
    script::set_variable(state->in, "ViewShort", "yes", 0, script::vflag::String);
    ASSERT_TRUE(bar().open(title_index("&View")));
    const auto& again = bar().popup()->dropdown().entries;
    EXPECT_FALSE(again[1].checked);
    EXPECT_TRUE(again[0].checked);
    bar().popup()->close();
}

TEST_F(NewLarkWidgets, ChoosingAnItemRunsItsLines)
{
    ASSERT_TRUE(bar().open(title_index("&View")));
    newlark::DropDownPopup* popup = bar().popup();
    // Down from Short skips the greyed Hidden; Right goes to the second column.
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Return);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_EQ(var("chosen"), "wide");

    // A mnemonic chooses at once; a greyed item cannot be chosen.
    ASSERT_TRUE(bar().open(title_index("&View")));
    QTest::keyClick(bar().popup(), Qt::Key_H);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_EQ(var("chosen"), "wide");
    if (bar().popup()) bar().popup()->close();

    // Alt with a title's letter opens its drop-down.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_NE(bar().popup(), nullptr);
    QTest::mouseClick(bar().popup(), Qt::LeftButton, {}, bar().popup()->entry_rect(0).center());
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_EQ(var("chosen"), "make");
}

TEST_F(NewLarkWidgets, AltMinusOpensTheSystemCommands)
{
    QTest::keyClick(window.get(), Qt::Key_Minus, Qt::AltModifier);
    ASSERT_NE(bar().popup(), nullptr);
    EXPECT_EQ(bar().open_index(), 0);
    std::vector<int> ids;
    for (const auto& e : bar().popup()->dropdown().entries) ids.push_back(e.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 901), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 900), ids.end());
    // The first entry, Close, closes the window.
    ASSERT_EQ(ids[0], 0xF060);
    QTest::keyClick(bar().popup(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(NewLarkWidgets, KeysAndMouseReachTheFileList)
{
    const browser::Listing& l = state->listing;
    ASSERT_EQ(l.count(), 6u); // SUB, TEST.BLM and four text files
    const std::size_t start = l.cursor;
    QTest::keyClick(window.get(), Qt::Key_Down);
    EXPECT_EQ(l.cursor, start + 1);
    // First-letter search.
    QTest::keyClick(window.get(), Qt::Key_Z);
    EXPECT_EQ(l.records[l.index[l.cursor]].name.substr(0, 4), "ZETA");
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_EQ(l.cursor, 0u);
    // A click on the second row's cell focuses it.
    newlark::FileListView* list = window->file_list_view();
    const browser::Rect cell = state->browser->file_list.cell_rect(1);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(cell.left + 12, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(l.cursor, 1u);
    EXPECT_TRUE(l.records[l.index[1]].marked);
    // Space toggles the focused entry's mark.
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(l.records[l.index[1]].marked);
}

TEST_F(NewLarkWidgets, DrivesAndDirectoriesByMouseAndKeys)
{
    browser::Browser& b = *state->browser;
    ASSERT_EQ(b.drive_bar.drive_count(), 2);
    ASSERT_TRUE(b.layout().all_drives_fit);
    // A click on D's picture (the second, at 7 character widths) changes to D.
    QTest::mouseClick(window->drive_bar_view(), Qt::LeftButton, {}, QPoint(7 * 8 + 12, 6));
    settle();
    EXPECT_EQ(state->listing.current_path, "D:\\");
    EXPECT_EQ(b.drive_bar.selected_drive(), 3);
    ASSERT_EQ(state->listing.count(), 1u);
    // Ctrl+C goes back.
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    settle();
    EXPECT_EQ(state->listing.current_path, "C:\\");
    EXPECT_EQ(b.drive_bar.selected_drive(), 2);

    // A double-click on a directory enters it; the refresh message comes back to the window.
    ASSERT_EQ(state->listing.records[state->listing.index[0]].name, "SUB");
    const browser::Rect cell = b.file_list.cell_rect(0);
    const QPoint at(cell.left + 12, (cell.top + cell.bottom) / 2);
    // As the X server delivers it: press, release, the second press as a double-click, release.
    QTest::mouseDClick(window->file_list_view(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(window->file_list_view(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(state->listing.current_path, "C:\\SUB");
    // On the path line, pressing and releasing on "C:" goes back to the root.
    QTest::mouseClick(window->path_line_view(), Qt::LeftButton, {}, QPoint(2 * 8 + 2, 4));
    settle();
    EXPECT_EQ(state->listing.current_path, "C:\\");
    // Backspace would climb; at the root it stays.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(state->listing.current_path, "C:\\");
}

// A close request during a run ends the run at its next line, then the window closes.
TEST_F(NewLarkWidgets, CloseDuringARunEndsTheRunFirst)
{
    QTimer::singleShot(300, window.get(), [this] {
        EXPECT_TRUE(state->in.running());
        window->close();
        EXPECT_TRUE(window->isVisible()); // not while the run goes on
    });
    QElapsedTimer clock;
    clock.start();
    window->post(0x0111, 5006, 0); // Files > Wait
    while (window->isVisible() && clock.elapsed() < 5000) QTest::qWait(20);
    EXPECT_FALSE(window->isVisible());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(state->in.running());
    EXPECT_EQ(var("after"), "<undefined>");
}

TEST_F(NewLarkWidgets, FileListResizedToOnePixel)
{
    window->file_list_view()->resize(1, 1);
    QApplication::processEvents();
    QTest::mouseClick(window->file_list_view(), Qt::LeftButton, {}, QPoint(0, 0));
    QTest::keyClick(window.get(), Qt::Key_End);
    window->file_list_view()->repaint();
    EXPECT_GE(state->browser->file_list.rows(), 1);
}

// The About box stands its whole 3.5 s, also started where a coarse timer would end it at the
// round second 150 ms before.
TEST_F(NewLarkWidgets, TheAboutBoxNeverEndsEarly)
{
    newlark::AboutBox box(window.get());
    testing_support::wait_for_phase(650);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(box.run(), 1);
    EXPECT_GE(clock.elapsed(), 3500);
    EXPECT_LT(clock.elapsed(), 5000);
}

// No menu file at start: 504, the menu invalid (529 for a command); after the file appears,
// "Re&load Menu" builds the bar and items run.
class MissingMenu : public NewLarkWidgets {
protected:
    std::string menu_text() const override { return {}; }
};

TEST_F(MissingMenu, InvalidAtStartValidAfterReload)
{
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_NE(boxes.texts[0].find("NewLark"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(bar().title_count(), 1); // the system menu only
    // The start-up command was refused too, as every command while the menu is invalid.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[1].find("Menu invalid"), std::string::npos) << boxes.texts[1];
    window->post(0x0111, 5000, 0);
    settle();
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(var("chosen"), "<undefined>");

    std::ofstream(m_dir / "c" / "TEST.BLM", std::ios::binary) << TestMenu;
    window->post(0x0112, 901, 0);
    settle();
    EXPECT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(bar().title_count(), 4);
    window->post(0x0111, 5001, 0);
    settle();
    EXPECT_EQ(var("chosen"), "long");
}

// A close request while a menu load is under way (it shows its error box) closes the window
// once the load is over, and is not left waiting to close the window after a later command.
TEST_F(MissingMenu, CloseDuringALoadClosesAfterIt)
{
    QTimer closer;
    closer.setInterval(0);
    bool asked = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!state->runner.menu_file().busy) return;
        closer.stop();
        asked = true;
        window->close();
        EXPECT_TRUE(window->isVisible()); // not during the load
    });
    closer.start();
    window->post(0x0112, 901, 0); // Re&load Menu: the file is still missing
    QElapsedTimer clock;
    clock.start();
    while (window->isVisible() && clock.elapsed() < 3000) QTest::qWait(20);
    ASSERT_TRUE(asked);
    EXPECT_FALSE(window->isVisible());
}

// A profile that cannot be read: defaults everywhere (C is the home directory), the menu loads.
class UnreadableProfile : public NewLarkWidgets {
protected:
    bool readable_profile() const override { return false; }
};

TEST_F(UnreadableProfile, StartsWithDefaults)
{
    EXPECT_TRUE(fs::is_directory(m_dir / "win.ini"));
    EXPECT_EQ(bar().title_count(), 4);
    EXPECT_EQ(var("Started"), "1");
    EXPECT_EQ(state->listing.current_path, "C:\\");
    EXPECT_EQ(state->in.intl.date_separator, '/');
    window->post(0x0111, 5001, 0);
    settle();
    EXPECT_EQ(var("chosen"), "long");
}

// Letters beyond ASCII typed as a user types them: Alt+ü opens the title whose mnemonic is Ü, ö
// chooses the item of mnemonic Ö, and in the file list Ü and é find the names that begin with
// them in either letter case.
class Utf8Letters : public NewLarkWidgets {
protected:
    std::string menu_text() const override
    {
        return crlf({"&Files", " &Make", "  chosen = 'make'", "&\xC3\x9C" "bersicht", " &\xC3\x84rger", "  chosen = 'aerger'",
                     " &\xC3\x96l", "  chosen = 'oel'"});
    }
    void add_files(const fs::path& dir) const override
    {
        for (const char* name : {"\xC3\x9C" "berweisung.pdf", "\xC3\xA9" "clair.txt"}) std::ofstream(dir / name);
    }
    static void type(QWidget* target, Qt::Key key, const char* utf8, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, QString::fromUtf8(utf8));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString::fromUtf8(utf8));
        QApplication::sendEvent(target, &release);
    }
    std::string focused() const { return state->listing.records[state->listing.index[state->listing.cursor]].name; }
};

TEST_F(Utf8Letters, MnemonicsAndTheFirstLetterSearchTakeWholeCharacters)
{
    if (bar().popup()) bar().popup()->close();
    type(window.get(), Qt::Key_Udiaeresis, "\xC3\xBC", Qt::AltModifier);
    ASSERT_NE(bar().popup(), nullptr);
    EXPECT_EQ(bar().open_index(), title_index("&\xC3\x9C" "bersicht"));
    type(bar().popup(), Qt::Key_Odiaeresis, "\xC3\xB6");
    settle();
    EXPECT_EQ(var("chosen"), "oel");
    if (bar().popup()) bar().popup()->close();

    type(window.get(), Qt::Key_Udiaeresis, "\xC3\x9C");
    EXPECT_EQ(focused(), "\xC3\x9C" "berweisung.pdf");
    type(window.get(), Qt::Key_Eacute, "\xC3\x89");
    EXPECT_EQ(focused(), "\xC3\xA9" "clair.txt");
    type(window.get(), Qt::Key_Udiaeresis, "\xC3\xBC");
    EXPECT_EQ(focused(), "\xC3\x9C" "berweisung.pdf");
}

// A directory of 100,000 files: listed whole, the scroll bar reaches the last column, End
// goes to the last entry and the list paints there.
// Empty files F0...0.TXT upward, named with the given number of digits.
void add_numbered_files(const fs::path& dir, int count, int digits)
{
    char name[32];
    for (int n = 0; n < count; ++n) {
        std::snprintf(name, sizeof name, "F%0*d.TXT", digits, n);
        std::ofstream(dir / name);
    }
}

class BigDirectory : public NewLarkWidgets {
protected:
    void add_files(const fs::path& dir) const override { add_numbered_files(dir, 100000, 6); }
};

TEST_F(BigDirectory, ListedScrolledAndPainted)
{
    const browser::Listing& l = state->listing;
    ASSERT_EQ(l.count(), 100006u);
    const browser::FileList& list = state->browser->file_list;
    ASSERT_TRUE(list.scroll_bar().visible);
    QTest::keyClick(window.get(), Qt::Key_End);
    EXPECT_EQ(l.cursor, l.count() - 1);
    EXPECT_EQ(list.scroll_bar().position, list.scroll_bar().maximum);
    window->file_list_view()->repaint();
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_EQ(list.scroll_bar().position, 0);
}

// The scroll bar's thumb, dragged with the mouse: it stays under the pointer while held and
// the list moves to where it is let go.
class ManyFiles : public NewLarkWidgets {
protected:
    void add_files(const fs::path& dir) const override { add_numbered_files(dir, 2000, 4); }
};

TEST_F(ManyFiles, TheThumbDrags)
{
    const browser::FileList& list = state->browser->file_list;
    ASSERT_TRUE(list.scroll_bar().visible);
    ASSERT_GT(list.scroll_bar().maximum, 10);
    auto* bar = window->file_list_view()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_TRUE(thumb.isValid());
    const QPoint grab = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    for (int step = 1; step <= 10; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(grab.x() + step * bar->width() / 20, grab.y()),
                         bar->mapToGlobal(QPointF(grab.x() + step * bar->width() / 20, grab.y())), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        settle();
    }
    // Held: the thumb is where the pointer took it, the list has not moved (SB_THUMBTRACK).
    const int held = bar->sliderPosition();
    EXPECT_GT(held, list.scroll_bar().maximum / 4);
    EXPECT_EQ(list.scroll_bar().position, 0);
    EXPECT_EQ(list.first_visible(), 0u);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grab.x() + bar->width() / 2, grab.y()));
    settle();
    // Let go: the list shows the column the thumb stands for (SB_THUMBPOSITION).
    EXPECT_EQ(list.scroll_bar().position, held);
    EXPECT_EQ(list.first_visible(), static_cast<std::size_t>(held) * static_cast<std::size_t>(list.rows()));
    EXPECT_EQ(bar->value(), held);
}

// A menu file near the 65533-byte limit with 600 items in 20 drop-downs.
class LargeMenu : public NewLarkWidgets {
protected:
    std::string menu_text() const override
    {
        std::string text;
        for (int t = 0; t < 20; ++t) {
            text += "Menu" + std::to_string(t) + "\r\n";
            for (int i = 0; i < 30; ++i) {
                text += " Item " + std::to_string(t) + "." + std::to_string(i) + (i == 15 ? " |" : "") + "\r\n";
                text += "  chosen = '" + std::to_string(t * 30 + i) + "'   ; " + std::string(73, '-') + "\r\n";
            }
        }
        return text;
    }
};

TEST_F(LargeMenu, SixHundredItems)
{
    ASSERT_GT(menu_text().size(), 60000u);
    ASSERT_LE(menu_text().size(), 65533u);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(bar().title_count(), 21);
    EXPECT_GE(bar().row_count(), 2); // the titles wrap at 640 pixels
    ASSERT_TRUE(bar().open(20));
    EXPECT_EQ(bar().popup()->dropdown().entries.size(), 30u);
    // The drop-down stays on the screen.
    EXPECT_LE(bar().popup()->geometry().right(), bar().screen()->availableGeometry().right());
    QTest::keyClick(bar().popup(), Qt::Key_Up); // wraps to the last item
    QTest::keyClick(bar().popup(), Qt::Key_Return);
    settle();
    EXPECT_EQ(var("chosen"), "599");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string runtime = (fs::temp_directory_path() / ("newlark-widgets-run-" + std::to_string(::getpid()))).string();
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("BAYLARK_SESSION", ("w" + std::to_string(::getpid())).c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    fs::remove_all(runtime);
    return result;
}
