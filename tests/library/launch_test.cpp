// "run", "runicon", "runzoom", "runhide" and the launch operation over in-memory services:
// what is started, with which parameters and show command, and the boxes 540, 555 and 199.
#include "library/entry_launcher.h"
#include "library/launch.h"
#include "tests/support/interpreter_fixture.h"

#include <gtest/gtest.h>

namespace {

// Launches go in as script lines or as direct library calls, and the tests check what the
// in-memory services recorded: started programs in mem.dll.runs(), message boxes in shown(). A
// name with a program extension starts directly; other names go through the associations filled in
// here, where the program and parameters come from the association's text. The records add up
// within a test, so code that launches more than once clears them or counts the total.
struct Launch : ::testing::Test, testing_support::InterpreterFixture {
    Launch()
    {
        // Keys match without regard to letter case: README.TXT finds "txt" and MENU.BLM finds
        // "BLM". The extension in the new name comes from this text, so README.TXT is passed on as
        // README.txt.
        mem.profile.write_string("Extensions", "txt", "edit ^.txt");
        mem.profile.write_string("Extensions", "BLM", "newlark ^.blm");
        mem.profile.write_string("Extensions", "doc", "viewer.dat ^.doc");
        mem.profile.write_string("Extensions", "wri", "write");   // 5 characters: no association
        mem.profile.write_string("Extensions", "tar.", "unpack ^.tar.gz");
        mem.profile.write_string("Extensions", "sh", "bin/sh.bat ^");
        mem.profile.write_string("Extensions", "pdf", "  /opt/my.reader/bin/show -q ^.pdf");
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const auto& s : shown()) out.push_back(s.caption + " | " + s.text);
        return out;
    }
};

struct RunCase {
    const char* id;
    const char* line;
    // 1 comes from run, 7 from runicon, 3 from runzoom and 0 from runhide; the association path
    // passes it on unchanged, as row 16 shows with 0.
    int show;                // -1: nothing started
    const char* program;
    const char* parameters;
    const char* box;         // "" for none
};

// Row 9 ends in .bat after ".EXE" was put at the first blank, so the whole text starts as one
// program name. Row 8 gets the same treatment but ends in .txt, and its key, taken after the first
// dot, has no association.
const RunCase run_cases[] = {
    {"1", "r = run(\"notepad\", \"\")", 1, "notepad.EXE", "", ""},
    {"2", "r = run(\"prog.exe\", \"a b\")", 1, "prog.exe", "a b", ""},
    {"3", "r = run(\"PROG.EXE\", \"x\")", 1, "PROG.EXE", "x", ""},
    {"4", "r = runicon(\"clock\", \"p\")", 7, "clock.EXE", "p", ""},
    {"5", "r = runzoom(\"big.com\", \"\")", 3, "big.com", "", ""},
    {"6", "r = runhide(\"job.bat\", \"\")", 0, "job.bat", "", ""},
    {"7", "r = runhide(\"old.PIF\", \"\")", 0, "old.PIF", "", ""},
    // The parameters after the first blank are part of the name: the association path.
    {"8", "r = run(\"notepad readme.txt\", \"\")", -1, "", "", "NewLark | Cannot run selected file: notepad.EXE readme.txt"},
    {"9", "r = run(\"notepad readme.bat\", \"p\")", 1, "notepad.EXE readme.bat", "p", ""},
    // Documents: the association's program, the second argument ignored.
    {"10", "r = run(\"README.TXT\", \"ignored\")", 1, "edit", "README.txt", ""},
    {"11", "r = run(\"MENU.BLM\", \"\")", 1, "newlark", "MENU.blm", ""},
    {"12", "r = run(\"paper.doc\", \"\")", -1, "", "", "NewLark | Cannot run selected file: viewer.dat"},
    {"13", "r = run(\"letter.wri\", \"\")", -1, "", "", "NewLark | Cannot run selected file: letter.wri"},
    {"14", "r = run(\"photo.jpg\", \"\")", -1, "", "", "NewLark | Cannot run selected file: photo.jpg"},
    // More dots belong to the key; "^" is the name before the first dot.
    {"15", "r = run(\"src.tar.gz\", \"\")", 1, "unpack", "src.tar.gz", ""},
    {"16", "r = runhide(\"setup.sh\", \"\")", 0, "bin/sh.bat", "setup", ""},
    // Dots in the program's directories do not make an extension; leading blanks skipped.
    {"17", "r = run(\"guide.pdf\", \"\")", 1, "/opt/my.reader/bin/show", "-q guide.pdf", ""},
    // A document with a directory: "^" keeps it.
    {"18", "r = run(\"C:\\docs\\notes.txt\", \"\")", 1, "edit", "C:\\docs\\notes.txt", ""},
};

TEST_F(Launch, RunFunctionsStartWhatTheirArgumentsName)
{
    for (const RunCase& c : run_cases) {
        // The rows share one fixture; without clearing, a later row would find the runs and boxes
        // of earlier ones.
        mem.dll.clear_records();
        mem.dialogs.clear();
        ASSERT_TRUE(run(c.line)) << c.id;
        // Also 0 in the rows where nothing was started, so a script cannot tell from r or
        // LastError whether its program ran.
        EXPECT_EQ(var("r"), "0") << c.id;
        EXPECT_EQ(var("LastError"), "0") << c.id;
        const auto& runs = mem.dll.runs();
        if (c.show < 0) {
            EXPECT_TRUE(runs.empty()) << c.id;
        } else {
            ASSERT_EQ(runs.size(), 1u) << c.id;
            EXPECT_EQ(runs[0].show, c.show) << c.id;
            EXPECT_EQ(runs[0].program, c.program) << c.id;
            EXPECT_EQ(runs[0].parameters, c.parameters) << c.id;
        }
        if (*c.box) {
            ASSERT_EQ(boxes(), std::vector<std::string>{c.box}) << c.id;
            EXPECT_EQ(shown()[0].owner, platform::Owner::MainWindow);
            EXPECT_TRUE(shown()[0].style & platform::mb::SystemModal) << c.id;
        } else {
            EXPECT_TRUE(shown().empty()) << c.id;
        }
    }
}

TEST_F(Launch, AMissingProgramGetsTheLibrarysMessageAndTheRunGoesOn)
{
    // The name is marked missing as it stands after ".EXE" was added. This box has the program as
    // caption and no owner, where the refusals in the table above carry NewLark and belong to the
    // main window.
    mem.dll.set_missing("ghost.EXE");
    ASSERT_TRUE(run("r = run(\"ghost\", \"\")\nafter = 1"));
    ASSERT_EQ(boxes(), std::vector<std::string>{"ghost.EXE | Executable not found in Path or current directory"});
    EXPECT_EQ(shown()[0].owner, platform::Owner::None);
    EXPECT_EQ(var("after"), "1");
    EXPECT_EQ(var("LastError"), "0");
}

TEST_F(Launch, ParametersLongerThan255StartNothing)
{
    ASSERT_TRUE(run("r = run(\"prog.exe\", strfill(\"p\", 255))"));
    EXPECT_EQ(mem.dll.runs().size(), 1u);
    ASSERT_TRUE(run("r = run(\"prog.exe\", strfill(\"p\", 256))"));
    EXPECT_EQ(mem.dll.runs().size(), 1u);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Launch, AProgramTextTooLongToTakeWholeIsNotCut)
{
    const std::string name(248, 'n');
    // 248 letters and ".EXE" make 252 characters and are refused; the 247 below make 251 and
    // start.
    ASSERT_TRUE(run("n = strfill(\"n\", 248)\nr = run(n, \"\")"));
    EXPECT_TRUE(mem.dll.runs().empty());
    ASSERT_EQ(shown().size(), 1u);
    // The opening words take 26 characters, so 230 of the name fill the text to 256.
    EXPECT_EQ(shown()[0].text, "Cannot run selected file: " + name.substr(0, 230));
    ASSERT_TRUE(run("n = strfill(\"n\", 247)\nr = run(n, \"\")"));
    ASSERT_EQ(mem.dll.runs().size(), 1u);
    EXPECT_EQ(mem.dll.runs()[0].program, name.substr(0, 247) + ".EXE");
}

TEST_F(Launch, AnEmptyNameShowsMessage555)
{
    // Called directly because run_program_text turns an empty argument into ".EXE", which is not
    // empty any more.
    library::launch(in, 1, "", library::DirectoryFlag::Clear);
    ASSERT_EQ(boxes(), std::vector<std::string>{"NewLark | No file/directory selected"});
    EXPECT_TRUE(mem.dll.runs().empty());
}

TEST_F(Launch, ADirectoryEntryIsEnteredAndTheListingRefreshed)
{
    std::vector<std::uint32_t> received;
    const platform::WindowId main = mem.dll.add_window("Peanuts24", [&](const platform::ProgramMessage& m) {
        received.push_back(m.message);
        return std::optional<std::int32_t>(0);
    });
    mem.dll.set_main_window(main);
    mem.file_system.add_drive('C');
    mem.file_system.add_directory("C:\\WORK");
    mem.file_system.add_directory("C:\\WORK\\SUB");

    // Names are relative to the current directory, so SUB can be entered once WORK is the current
    // one.
    library::launch(in, 1, "WORK", library::DirectoryFlag::Set);
    EXPECT_EQ(mem.workdir.current(), "C:\\WORK");
    library::launch(in, 1, "SUB", library::DirectoryFlag::Set);
    EXPECT_EQ(mem.workdir.current(), "C:\\WORK\\SUB");
    // One that cannot be entered changes nothing, silently; the refresh still happens.
    library::launch(in, 1, "MISSING", library::DirectoryFlag::Set);
    EXPECT_EQ(mem.workdir.current(), "C:\\WORK\\SUB");
    EXPECT_EQ(received, (std::vector<std::uint32_t>(3, platform::wm::Refresh)));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(mem.dll.runs().empty());
}

TEST_F(Launch, TheFileListsEntriesOpenThroughTheLaunchOperation)
{
    mem.file_system.add_drive('C');
    mem.file_system.add_directory("C:\\WORK");
    library::EntryLauncher launcher(in);
    // The entry's kind decides how the name is treated; the 7 has no effect on a directory, since
    // no program is started.
    launcher.launch(7, "WORK", browser::EntryKind::Directory);
    EXPECT_EQ(mem.workdir.current(), "C:\\WORK");
    EXPECT_TRUE(mem.dll.runs().empty());
    launcher.launch(1, "notes.txt", browser::EntryKind::File);
    ASSERT_EQ(mem.dll.runs().size(), 1u) << "a document opens through its association";
    EXPECT_EQ(mem.dll.runs()[0].show, 1);
}

TEST(LaunchText, ProgramTextGetsExeWhereNoDotCameFirst)
{
    // "notepad file.txt" gets its ".EXE" at the blank because the dot comes after it; in "a.b c d"
    // the dot comes first, so nothing is added. A tab ends the name like a blank.
    struct Case {
        const char* arg;
        const char* text;
    } cases[] = {
        {"notepad", "notepad.EXE"},
        {"notepad.exe", "notepad.exe"},
        {"notepad file.txt", "notepad.EXE file.txt"},
        {"notepad\tfile", "notepad.EXE\tfile"},
        {"a.b c d", "a.b c d"},
        {"", ".EXE"},
    };
    for (const Case& c : cases) EXPECT_EQ(library::run_program_text(c.arg).value_or("<none>"), c.text) << c.arg;
    EXPECT_EQ(library::extension_key("archive.tar.gz"), "tar.");
    EXPECT_EQ(library::extension_key("README"), "");
    EXPECT_EQ(library::expand_association("ed ^.txt ^", "NOTES.TXT"), "ed NOTES.txt NOTES");
    // The dot in A.B belongs to a directory, so the name is cut at the dot after NOTES.
    EXPECT_EQ(library::expand_association("ed ^.txt", "C:\\A.B\\NOTES.TXT"), "ed C:\\A.B\\NOTES.txt");
}

} // namespace
