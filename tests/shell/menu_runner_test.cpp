// The menu command runner: which commands run, the scan that cuts out an item's lines, the
// reload of a changed file, and the steps around a run.
#include "library/catalogue.h"
#include "menu_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using shell::StartMode;

// --- the scan ---------------------------------------------------------------------------

struct ScanCase {
    const char* name;
    std::string file; // "\n" is CR LF
    // Items count up from 5000 in file order and titles take no number. With FirstStart the value
    // has no effect: startup_block passes 5001 and still gets the lines above the first title.
    int wanted;
    StartMode mode;
    bool failed;
    int message;       // with a failure: the message before the 527 box (0 for none)
    std::string block; // without a failure: the item's lines; with one: the last line read
    // False where a first start finds no start-up block: the scan succeeds with an empty range and
    // tells the caller to run nothing.
    bool run = true;
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, CutsOutTheItem)
{
    const ScanCase& c = GetParam();
    const std::string text = crlf(c.file);
    const shell::ScanOutcome out = shell::scan_menu(text, c.wanted, c.mode);
    ASSERT_EQ(out.failed, c.failed);
    if (c.failed) {
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.last_line, c.block);
        return;
    }
    // Both offsets are dereferenced next, so a missing one must stop the test here. The end is
    // exclusive, and both count bytes of the CR LF text.
    ASSERT_TRUE(out.start && out.end);
    EXPECT_EQ(text.substr(*out.start, *out.end - *out.start), crlf(c.block));
    EXPECT_EQ(out.run, c.run);
}

// One leading blank makes an item and two make a command, so x is 5000, y is 5001 and z is 5002.
// The s line above the first title is the start-up block.
const std::string Menu = "  s = 1\n&A\n x\n  a = 1\n\n  ; note\n; top comment\n y\n  b = 2\n&B\n z\n  c = 3\n";

// An item's block runs from the line below it to the next item, the next title or the end of the
// file, and keeps the blank and comment lines in between. Faults above the wanted item fail the
// scan, while those below go unread: in error_below_item_ignored the line y already ends item
// 5000. Message 0 means the failure has no numbered message of its own. In long_line_above the
// line has 302 characters and comes back as its first 257.
INSTANTIATE_TEST_SUITE_P(
    Files, ScanTest,
    ::testing::Values(
        ScanCase{"first_item_with_blank_and_comment_lines", Menu, 5000, StartMode::Normal, false, 0,
                 "  a = 1\n\n  ; note\n; top comment\n"},
        ScanCase{"item_ended_by_title", Menu, 5001, StartMode::Normal, false, 0, "  b = 2\n"},
        ScanCase{"last_item_runs_to_end", Menu, 5002, StartMode::Normal, false, 0, "  c = 3\n"},
        ScanCase{"last_item_without_line_end", "&A\n x\n  a = 1", 5000, StartMode::Normal, false, 0, "  a = 1"},
        ScanCase{"startup_block", Menu, 5001, StartMode::FirstStart, false, 0, "  s = 1\n"},
        ScanCase{"startup_block_with_comments", "; c\n  s = 1\n\n  t = 2\n x\n  a\n", 5000, StartMode::FirstStart,
                 false, 0, "  s = 1\n\n  t = 2\n"},
        ScanCase{"no_startup_block", "; c\n&A\n x\n  a\n", 5000, StartMode::FirstStart, false, 0, "", false},
        ScanCase{"startup_in_empty_file", "", 5000, StartMode::FirstStart, false, 0, "", false},
        ScanCase{"startup_in_comment_only_file", "; c\n\n; d\n", 5000, StartMode::FirstStart, false, 0, "", false},
        ScanCase{"startup_only_commands", "  s = 1\n  t = 2", 5000, StartMode::FirstStart, false, 0, "  s = 1\n  t = 2"},
        ScanCase{"error_below_item_ignored", "&A\n x\n  a\n y\n  b\n&B\n&C\n \tbad\n", 5000, StartMode::Normal, false, 0,
                 "  a\n"},
        ScanCase{"error_above_item_519", "&A\n x\n  a\n&B\n&C\n y\n  b\n", 5001, StartMode::Normal, true, 519, "&C"},
        ScanCase{"command_after_title_519", "&A\n  a\n x\n  b\n", 5000, StartMode::Normal, true, 519, "  a"},
        ScanCase{"empty_item_520", "&A\n x\n y\n  b\n", 5000, StartMode::Normal, true, 520, " y"},
        ScanCase{"title_after_item_520", "&A\n x\n&B\n y\n  b\n", 5001, StartMode::Normal, true, 520, "&B"},
        ScanCase{"line_without_class_above", "&A\n x\n \ta\n y\n  b\n", 5001, StartMode::Normal, true, 0, " \ta"},
        ScanCase{"long_line_above", "&A\n x\n  " + std::string(300, 'c') + "\n y\n  b\n", 5001, StartMode::Normal, true,
                 0, "  " + std::string(255, 'c')},
        ScanCase{"final_item_without_commands", "&A\n x\n  a\n y\n; end\n", 5001, StartMode::Normal, true, 0, "; end"},
        ScanCase{"not_found", "&A\n x\n  a\n", 5007, StartMode::Normal, true, 0, "  a"},
        ScanCase{"empty_file", "", 5000, StartMode::Normal, true, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuScanner, ImpossibleStateGivesMessage526)
{
    shell::MenuScanner scanner(5000, StartMode::Normal);
    // The cast forces a value outside the scanner's own states. The step must return false to stop
    // the scan, and finish must then report 526 and not a plain failure with message 0.
    scanner.state = static_cast<shell::ScanState>(9);
    EXPECT_FALSE(scanner.step(shell::MenuLine{0, "&A"}));
    const shell::ScanOutcome out = scanner.finish(2);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, msg::InternalError526);
}

// --- run menu command -------------------------------------------------------------------

const char* TwoItems = "&File\n &One\n  one = 1\n  id = LastError\n &Two\n  two = 2\n";

TEST_F(MenuTest, RunsTheChosenItem)
{
    loaded(TwoItems);
    // The title is not counted, so Two is 5001. It runs first, so that the check on one shows the
    // file was not simply run from the top.
    runner.run_menu_command(5001, 0);
    EXPECT_EQ(var("two"), "2");
    EXPECT_EQ(var("one"), "<undefined>");
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("one"), "1");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(mem.dialogs.beeps(), 0);
}

struct IgnoredCase {
    const char* name;
    int id;
    std::int32_t param;
};

class IgnoredCommandTest : public ::testing::TestWithParam<IgnoredCase>, public MenuFixture {};

// LastError and the exclusive flag are set beforehand because a run resets both; their survival
// shows that the runner turned back before its preparations. loaded() has already left the first
// start behind, or the start-up block would be due.
TEST_P(IgnoredCommandTest, TouchesNothing)
{
    loaded(TwoItems);
    script::set_variable(in, "LastError", {}, 7, script::vflag::Integer);
    in.flags.exclusive = true;
    runner.run_menu_command(GetParam().id, GetParam().param);
    EXPECT_EQ(var("LastError"), "7");
    EXPECT_TRUE(in.flags.exclusive);
    EXPECT_EQ(hooks.saves(), 0);
    EXPECT_EQ(hooks.refreshes(), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(mem.dialogs.beeps(), 0);
}

// TwoItems fills 5000 and 5001, so 4999 and 5002 are the nearest identifiers without an item. The
// last two cases each match one half of the start-up pair, which counts only when both halves
// match.
INSTANTIATE_TEST_SUITE_P(Identifiers, IgnoredCommandTest,
                         ::testing::Values(IgnoredCase{"below_5000", 4999, 0}, IgnoredCase{"next_unused", 5002, 0},
                                           IgnoredCase{"startup_without_parameter", 1234, 0},
                                           IgnoredCase{"parameter_without_startup", 1235, 4321}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line id = LastError copies what the command itself saw, so 0 shows that the reset came
// before the first command line; 3050 would mean it came too late or not at all.
TEST_F(MenuTest, ResetsRunFlagsAndLastErrorBeforeTheRun)
{
    loaded(TwoItems);
    in.flags.exclusive = true;
    in.flags.debug = false;
    in.flags.error_mode = script::ErrorOff;
    in.flags.cancel_request = true;
    script::set_variable(in, "LastError", {}, 3050, script::vflag::Integer);
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("one"), "1") << "the cancel request was cleared";
    EXPECT_EQ(var("id"), "0");
    EXPECT_FALSE(in.flags.exclusive);
    EXPECT_EQ(in.flags.error_mode, script::ErrorCancel);
}

TEST_F(MenuTest, StartupBlockRunsOnceAtFirstStart)
{
    write("; start-up\n  s = s + 1\n&File\n &One\n  one = 1\n");
    ASSERT_TRUE(load());
    // Loading does not run the start-up block, so s can still be set to 0 here. The block adds 1
    // each time it runs, which makes s a count of its runs.
    script::set_variable(in, "s", {}, 0, script::vflag::Integer);
    EXPECT_TRUE(runner.first_start());
    runner.run_menu_command(shell::StartupCommand, shell::StartupParameter);
    EXPECT_EQ(var("s"), "1");
    EXPECT_FALSE(runner.first_start());
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("s"), "1");
    EXPECT_EQ(var("one"), "1");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, FirstStartRunsTheStartupBlockWhateverTheIdentifier)
{
    write("  s = 1\n&File\n &One\n  one = 1\n");
    ASSERT_TRUE(load());
    // While the first start is pending, even a valid item identifier gives the start-up block. The
    // test calls load() and not loaded(), which would clear that state.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("s"), "1");
    EXPECT_EQ(var("one"), "<undefined>");
    EXPECT_FALSE(runner.first_start());
}

TEST_F(MenuTest, StartupWithoutStartupBlockIsSilent)
{
    write("; only comments first\n&File\n &One\n  one = 1\n");
    ASSERT_TRUE(load());
    // A missing start-up block is a successful scan with nothing to run. The first start is used
    // up all the same, so the next command can reach an item.
    runner.run_menu_command(shell::StartupCommand, shell::StartupParameter);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(var("one"), "<undefined>");
    EXPECT_FALSE(runner.first_start());
}

TEST_F(MenuTest, InvalidMenuGivesBeepAnd529UntilAReloadSucceeds)
{
    mem.menu_source.set_search({"/cur", "/win"});
    mem.menu_source.write("/cur/BAYLARK.BLM", crlf(TwoItems));
    ASSERT_TRUE(load());
    runner.clear_first_start();
    mem.menu_source.remove("/cur/BAYLARK.BLM");

    // The run finds the loaded file gone and gives 522. That marks the menu invalid and drops the
    // stored path, so a later load has to search by name again.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(522)}));
    EXPECT_TRUE(runner.menu_file().invalid);
    EXPECT_FALSE(runner.menu_file().path_valid);
    EXPECT_EQ(hooks.refreshes(), 1) << "the post-run steps still happen";

    mem.dialogs.clear();
    runner.run_menu_command(5000, 0);
    // On a valid menu an identifier below 5000 is ignored without a sound. Here 4000 also gets a
    // beep and 529, so validity is checked before the identifier.
    runner.run_menu_command(4000, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(529), error_box(529)}));
    EXPECT_EQ(mem.dialogs.beeps(), 2);
    EXPECT_EQ(var("one"), "<undefined>");

    // The next load searches by name and finds the other copy.
    mem.menu_source.write("/win/BAYLARK.BLM", crlf(TwoItems));
    mem.dialogs.clear();
    ASSERT_TRUE(load());
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("one"), "1");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, FailedLoadMakesCommandsGive529)
{
    loaded(TwoItems);
    write_raw(std::string(65534, ' '));
    EXPECT_FALSE(load());
    // Drops the box of the failed load, so what is left to compare comes from the command alone.
    mem.dialogs.clear();
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(529)}));
    EXPECT_EQ(mem.dialogs.beeps(), 1);
}

TEST_F(MenuTest, TheStartupCommandOfAMenuThatFailedToLoadStillRefreshesTheBrowser)
{
    // No menu file anywhere: the start-up load fails.
    EXPECT_FALSE(load());
    mem.dialogs.clear();
    // On an invalid menu the start-up command gives 529 like the others but still refreshes the
    // browser. The 5000 further down does not, so the count stays at 1.
    runner.run_menu_command(shell::StartupCommand, shell::StartupParameter);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(529)}));
    EXPECT_EQ(hooks.refreshes(), 1);
    // Other commands on the invalid menu refresh nothing; the start-up block is still to run.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(hooks.refreshes(), 1);
    EXPECT_TRUE(runner.first_start());
}

TEST_F(MenuTest, ChangedFileIsReloadedInsteadOfRun)
{
    loaded("&File\n &One\n  one = 1\n");
    // Same length, new content: the stamp tells.
    write("&File\n &One\n  one = 9\n");
    // The changed stamp makes the runner reload and show 528 in place of running. The reload takes
    // over the new stamp, so the same choice made again runs the new content.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("one"), "<undefined>");
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(528)}));
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("one"), "9");
}

TEST_F(MenuTest, ChangedFileThatNoLongerLoadsShowsNo528)
{
    loaded(TwoItems);
    write_raw(std::string(65534, ' '));
    // A reload that fails shows 530 alone, as 528 belongs to one that worked, and it leaves the
    // menu invalid.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(530)}));
    EXPECT_TRUE(runner.menu_file().invalid);
}

TEST_F(MenuTest, ReloadNumbersItemsFromTheNewFile)
{
    loaded(TwoItems);
    write("&File\n &Zero\n  zero = 0\n &One\n  one = 1\n &Two\n  two = 2\n");
    // 5001 was Two on the old bar and is One in the new file, so running the number as it came
    // would start the wrong item. After the reload Two is 5002.
    runner.run_menu_command(5001, 0);
    EXPECT_EQ(menu(), "TITLE &File\nITEM 5000 &Zero\nITEM 5001 &One\nITEM 5002 &Two\n");
    runner.run_menu_command(5002, 0);
    EXPECT_EQ(var("two"), "2");
}

TEST_F(MenuTest, ScanFailureShowsTheLastLineRead)
{
    loaded("&A\n x\n y\n  b = 1\n");
    // The line y stands where x should have its first command, which is failure 520. The message
    // comes first, then the line under caption 527, with a single beep for both.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(520), line_box(527, " y")}));
    EXPECT_EQ(mem.dialogs.beeps(), 1);
    EXPECT_EQ(hooks.refreshes(), 1);
}

TEST_F(MenuTest, FinalItemWithoutCommandLinesGives527)
{
    loaded("&A\n x\n  a = 1\n y\n");
    // The scan reaches the end of the file and reports message 0, so the line box comes alone and
    // without a beep.
    runner.run_menu_command(5001, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{line_box(527, " y")}));
    EXPECT_EQ(mem.dialogs.beeps(), 0);
}

struct ScanFaultCase {
    const char* name;
    platform::BlockFault block;
    bool read_fails;
    int message;
};

class ScanFaultTest : public ::testing::TestWithParam<ScanFaultCase>, public MenuFixture {};

TEST_P(ScanFaultTest, NothingRuns)
{
    loaded(TwoItems);
    // The faults are set after loaded(), so they hit the reading for the scan and not the load.
    mem.menu_source.fail_next_block(GetParam().block);
    mem.menu_source.fail_reads(GetParam().read_fails);
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(GetParam().message)}));
    EXPECT_EQ(var("one"), "<undefined>");
    // Unlike a missing file, a fault while reading leaves the menu valid, so the item can be
    // chosen again.
    EXPECT_FALSE(runner.menu_file().invalid);
}

INSTANTIATE_TEST_SUITE_P(Faults, ScanFaultTest,
                         ::testing::Values(ScanFaultCase{"allocate", platform::BlockFault::Allocate, false, 523},
                                           ScanFaultCase{"lock", platform::BlockFault::Lock, false, 524},
                                           ScanFaultCase{"read", platform::BlockFault::None, true, 525}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, LargeFileLoadsAndRuns)
{
    std::string file = "&Big\n";
    // The size limit ends the loop before the count does: at up to 46 bytes per item it stops
    // after 875 items, numbered 0 to 874. The file is then longer than 32,767 bytes, so offsets
    // held in signed 16-bit numbers would fail.
    for (int i = 0; i < 1000 && file.size() < 40000; ++i)
        file += " Item " + std::to_string(i) + "\n  last = " + std::to_string(i) + " ; " + std::string(20, '.') + "\n";
    loaded(file);
    // next_id is the first free identifier, so the last item is one below it: 5874 here, whose
    // line sets last to 874.
    const int last = runner.menu_file().next_id - 1;
    runner.run_menu_command(last, 0);
    EXPECT_EQ(var("last"), std::to_string(last - 5000));
    EXPECT_TRUE(boxes().empty());
}

// --- around the run ---------------------------------------------------------------------

TEST_F(MenuTest, ReturnsToTheDirectoryCurrentBeforeTheRun)
{
    loaded(TwoItems);
    hooks.change_directory("C:\\START");
    // The posted call is delivered while the item runs, so the directory changes in mid-run. With
    // no set_display the runner goes back to where it started.
    mem.pump.post([this] { hooks.change_directory("C:\\ELSEWHERE"); });
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(hooks.current(), "C:\\START");
    EXPECT_EQ(hooks.browser_path(), "C:\\START");
    EXPECT_EQ(hooks.refreshes(), 1);
}

TEST_F(MenuTest, ReturnsToTheDirectoryOfTheLastSetdisplay)
{
    loaded(TwoItems);
    hooks.change_directory("C:\\START");
    // set_display makes the directory current at that moment the one to return to. It replaces
    // C:\START, and C:\LATER, entered afterwards, does not count.
    mem.pump.post([this] {
        hooks.change_directory("C:\\SHOWN");
        hooks.set_display();
        hooks.change_directory("C:\\LATER");
    });
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(hooks.current(), "C:\\SHOWN");
}

TEST_F(MenuTest, FailedReturnSets1031Silently)
{
    loaded(TwoItems);
    hooks.fail_change(true);
    // The item runs, then the change back fails. That only sets LastError; the refresh is not
    // skipped.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(in.last_error, err::DirChangeFailed);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(hooks.refreshes(), 1);
}

TEST_F(MenuTest, InputIsSwitchedOnAfterTheRun)
{
    loaded(TwoItems);
    mem.pump.post([this] { mem.input.enable(false); });
    runner.run_menu_command(5000, 0);
    EXPECT_TRUE(mem.input.enabled());
}

// A command that arrives while a run is pumping messages is refused with a beep and leaves the
// running command alone.
TEST_F(MenuTest, CommandDuringARunIsRefused)
{
    loaded(TwoItems);
    mem.pump.post([this] {
        // Both values are set before the nested calls because a run would reset them to
        // ErrorCancel and 0. The message arrives before the line id = LastError is run, so id
        // picks up 42.
        in.flags.error_mode = script::ErrorNotify;
        script::set_variable(in, "LastError", {}, 42, script::vflag::Integer);
        runner.run_menu_command(5001, 0);
        runner.run_menu_command(shell::StartupCommand, shell::StartupParameter);
    });
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(mem.dialogs.beeps(), 2);
    EXPECT_EQ(var("two"), "<undefined>");
    EXPECT_EQ(var("one"), "1") << "the running command went on";
    EXPECT_EQ(var("id"), "42") << "LastError was not reset by the refused command";
    EXPECT_EQ(in.flags.error_mode, script::ErrorNotify);
    // The one save and the one refresh belong to the outer command; the refused calls reach
    // neither step.
    EXPECT_EQ(hooks.saves(), 1);
    EXPECT_EQ(hooks.refreshes(), 1);
    EXPECT_TRUE(boxes().empty());
}

// Dialogs that deliver a menu command while a box is open, as the main window would.
class CommandInBox : public platform::MemoryDialogs {
public:
    std::function<void()> during_box;
    int message_box(platform::Owner owner, std::string_view text, std::string_view caption, unsigned style) override
    {
        // The callback is taken out before it is called, so a box opened from inside it cannot
        // start it again without end.
        if (during_box) std::exchange(during_box, nullptr)();
        return MemoryDialogs::message_box(owner, text, caption, style);
    }
};

TEST(MenuRunner, CommandWhileARunnerBoxIsOpenIsRefused)
{
    platform::MemoryServices mem;
    CommandInBox dialogs;
    platform::Services services = mem.services();
    // The services go in by position and only the first is replaced. Boxes and beeps are therefore
    // recorded in dialogs, not in mem.dialogs, and the checks must read them there.
    platform::Services with_box{dialogs, services.pump, services.clock, services.environment, services.profile,
                                services.input, services.files, services.menu_source, services.file_system,
                                services.clipboard, services.dll, services.workdir, services.desktop};
    script::Interpreter in{with_box, library::catalogue()};
    shell::MenuModel bar;
    shell::MemoryRunHooks hooks;
    shell::MenuRunner runner{in, bar, hooks};
    mem.menu_source.write("BAYLARK.BLM", crlf("&A\n x\n  a = 1\n y\n"));
    ASSERT_TRUE(runner.load_menu());
    runner.clear_first_start();
    dialogs.during_box = [&] { runner.run_menu_command(5000, 0); };
    // Item y has no command lines, so the scan fails and the nested 5000 arrives while its box is
    // open. The refusal thus covers the runner's own boxes and not just running scripts.
    runner.run_menu_command(5001, 0); // the 527 box
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(script::variable_text(in, "a"), std::nullopt);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // Once the box is gone, commands run again.
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(script::variable_text(in, "a"), "1");
}

} // namespace
