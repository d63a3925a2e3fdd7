// The menu file's line rules, line classes and the load that builds the bar.
#include "menu_fixture.h"

#include "library/catalogue.h"
#include "shell/menu_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace testing_support;
using shell::LineClass;

// --- line reader ------------------------------------------------------------------------

std::vector<std::string> lines_of(std::string_view text)
{
    // The texts are copied into strings as the reader gives them, so the result no longer depends
    // on the buffer behind text.
    std::vector<std::string> out;
    shell::MenuLineReader reader(text);
    shell::MenuLine line;
    while (reader.next(line)) out.emplace_back(line.text);
    return out;
}

// Raw bytes go in and the expected lines come out. A text with a NUL inside is built with an
// explicit length, because a string made from a plain literal would stop at the NUL.
struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class LineReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderTest, SplitsLines) { EXPECT_EQ(lines_of(GetParam().text), GetParam().lines); }

// The main rule is that the next line begins two characters after the end of the last. In
// "ab\rXcd" the first line ends at offset 2, so the next starts at 4 with "cd" and the X is lost.
// An empty line in the middle is given as "", but a text that stops right after a line end gives
// no further line.
INSTANTIATE_TEST_SUITE_P(
    Rules, LineReaderTest,
    ::testing::Values(
        ReaderCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
        ReaderCase{"last_line_without_end", "a\r\nb", {"a", "b"}},
        ReaderCase{"empty_lines_kept", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
        // The character after CR is skipped unread, whatever it is.
        ReaderCase{"lone_cr_eats_next", "ab\rXcd\r\n", {"ab", "cd"}},
        ReaderCase{"lf_alone_is_text", "a\nb\nc", {"a\nb\nc"}},
        ReaderCase{"ctrl_z_ends_a_line", std::string("a\x1a\nb"), {"a", "b"}},
        ReaderCase{"nul_ends_the_text", std::string("a\r\n\0b\r\n", 7), {"a"}},
        // A NUL ends the text wherever it lies, also where a character is skipped unread.
        ReaderCase{"nul_after_cr", std::string("a\r\0b\r\n", 6), {"a"}},
        ReaderCase{"nul_in_a_line", std::string("ab\0c\r\nd", 7), {"ab"}},
        ReaderCase{"nul_after_long_line", std::string(257, 'x') + std::string("Y\0rest", 6), {std::string(257, 'x')}},
        ReaderCase{"cr_at_the_very_end", "a\r", {"a"}},
        ReaderCase{"empty_text", "", {}},
        // 257 characters are taken; the next two are skipped and the rest is a further line.
        ReaderCase{"long_line_split", std::string(257, 'x') + "YZrest\r\n", {std::string(257, 'x'), "rest"}},
        ReaderCase{"exactly_257_then_crlf", std::string(257, 'x') + "\r\nnext", {std::string(257, 'x'), "next"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, GivesEachLinesOffset)
{
    // "ab" ends at 2, so "cde" begins at 4; that ends at 7, so "f" begins at 9. Offsets count from
    // the start of the text and include the skipped characters.
    shell::MenuLineReader reader("ab\r\ncde\r\nf");
    shell::MenuLine line;
    std::vector<std::size_t> offsets;
    while (reader.next(line)) offsets.push_back(line.offset);
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 4, 9}));
}

// --- the reader against the line rules written plainly --------------------------------

// The line rules byte by byte, as written: NUL ends the text; a line runs to CR or Ctrl-Z, at
// most 257 characters; the next line begins two characters after its end.
struct PlainLine {
    std::size_t offset;
    std::string text;
    LineClass cls;
    // The default comparison covers offset, text and class together, so one ASSERT_EQ on two
    // vectors catches a line that has the right text at the wrong place.
    bool operator==(const PlainLine&) const = default;
};

// A second statement of the class rules, kept apart from shell::classify so that the two can be
// compared. The first test that fits decides, so the order of the tests is part of the rules.
LineClass plain_class(std::string_view l)
{
    // Printable means 33 to 126, which leaves out blank, tab, DEL and the 8-bit characters. The
    // cast gives the same answer whether char is signed or not.
    auto printable = [](char c) { return static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 126; };
    // none_of is true for an empty line as well, so from here on the line has at least one
    // character and l[0] may be read.
    if (std::none_of(l.begin(), l.end(), printable)) return LineClass::Skipped;
    // Comment marks are tested before the length, so a comment of 301 characters is still Skipped
    // and not None.
    if (l[0] == '\'' || l[0] == ';') return LineClass::Skipped;
    // The readers cut a line at 257 characters, so a line cut by the limit has 257 and lands here:
    // 256 is the longest title, item or command.
    if (l.size() > 256) return LineClass::None;
    if (printable(l[0])) return LineClass::Title;
    // A printable character exists by now and the blank is not one, so in a line of two it must be
    // the second: " x" is an item.
    if (l[0] == ' ' && l.size() == 2) return LineClass::Item;
    if (l[0] == ' ' && l.size() >= 3 && printable(l[1])) return LineClass::Item;
    // Two blanks make a command whatever follows them, even ";". A blank and then a tab, as in "
    // \tx", fits none of these tests and falls through to None.
    if (l[0] == ' ' && l.size() >= 3 && l[1] == ' ') return LineClass::Command;
    if (l[0] == '\t') return LineClass::Command;
    return LineClass::None;
}

std::vector<PlainLine> plain_lines(std::string_view text)
{
    // Without a NUL find gives npos, and substr then takes the whole text.
    text = text.substr(0, text.find('\0'));
    std::vector<PlainLine> out;
    // The loop ends as soon as pos reaches or passes the end, so a closing CR LF adds no empty
    // last line and a CR as the very last character does no harm.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = pos;
        while (end < text.size() && end - pos < 257 && text[end] != '\r' && text[end] != '\x1a') ++end;
        const std::string line(text.substr(pos, end - pos));
        out.push_back({pos, line, plain_class(line)});
        // The skip is the same for CR LF, for a lone CR and for a line cut at 257. With 257 x and
        // then "YZrest", end is 257 and the next line starts at 259, with "rest".
        pos = end + 2;
    }
    return out;
}

// Collects what the real reader gives in the same form as plain_lines, and passes its size() out
// through the parameter for a separate check.
std::vector<PlainLine> read_lines(std::string_view text, std::size_t& size)
{
    std::vector<PlainLine> out;
    shell::MenuLineReader reader(text);
    shell::MenuLine line;
    LineClass cls;
    while (reader.next(line, cls)) {
        out.push_back({line.offset, std::string(line.text), cls});
        // The class that comes with the line has to agree with classify() run on the finished
        // text. EXPECT lets the reading go on, so one bad line does not hide later ones.
        EXPECT_EQ(shell::classify(line.text), cls) << line.offset;
    }
    size = reader.size();
    return out;
}

// Random texts made of what matters to the rules: line ends and their neighbours, blanks,
// tabs, comment marks, 8-bit and control characters, NUL, and runs long enough to cross the
// 64- and 16-byte pieces the reader looks at and the 257-character limit.
std::string random_text(std::mt19937& rng, std::size_t length)
{
    // Blanks, tabs, CR and LF are repeated to make them more frequent. The NUL is added on its own
    // because the literal would end at it.
    static const std::string alphabet = std::string("  \t\t\r\r\r\n\n\x1a;'|_&aZ~!\x7f\x80\xff\x01") + '\0';
    std::string text;
    while (text.size() < length) {
        // One pick in 16 gives a long run, three give a complete item or command line, and the
        // other twelve give a run of mixed characters.
        const unsigned pick = rng() % 16;
        if (pick == 0) {
            // The run has 200 to 319 characters, so some stay below the 257 limit and some cross
            // it. A run of blanks tests the cut on a line without printable characters.
            text.append(200 + rng() % 120, rng() % 2 ? 'x' : ' '); // near the limit, either side
        } else if (pick < 4) {
            text += rng() % 2 ? " item\r\n" : "  x = 1\r\n";
        } else {
            const std::size_t run = 1 + rng() % 40;
            for (std::size_t k = 0; k < run; ++k) {
                const char c = alphabet[rng() % alphabet.size()];
                // A drawn NUL is kept once in eight times. It ends the text for both readers, so
                // more of them would leave much of the longer texts unread.
                if (c != '\0' || rng() % 8 == 0) text += c;
            }
        }
    }
    // The last piece may overshoot, so the text is cut to the length asked for. The cut can fall
    // between CR and LF, which is one more ending worth testing.
    text.resize(length);
    return text;
}

TEST(LineReader, MatchesTheRulesWrittenPlainlyOnRandomTexts)
{
    // The seed is fixed, so a failing round comes up again on the next run.
    std::mt19937 rng(20261223);
    for (int round = 0; round < 3000; ++round) {
        // The first 2900 rounds use texts of 0 to 699 bytes, the last 100 use 60000 to 69999.
        const std::size_t length = round < 2900 ? rng() % 700 : 60000 + rng() % 10000;
        const std::string text = random_text(rng, length);
        std::size_t size = 0;
        const std::vector<PlainLine> got = read_lines(text, size);
        ASSERT_EQ(got, plain_lines(text)) << "round " << round;
        // The reader's size is the length up to the first NUL. If there is none, find gives npos,
        // the largest value, and min falls back to the full length.
        ASSERT_EQ(size, std::min(text.size(), text.find('\0'))) << "round " << round;
    }
}

// The piecewise search and the byte-by-byte one agree on every stretch, wherever its line ends lie.
TEST(LineReader, LineEndSearchesAgree)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text(1 + rng() % 400, 'a');
        // Puts in up to three line ends. Two may fall on the same place, and with none of them the
        // searches have to run to the limit.
        for (int k = rng() % 4; k > 0; --k) text[rng() % text.size()] = rng() % 2 ? '\r' : '\x1a';
        const std::size_t from = rng() % text.size();
        // The limit lies between from + 1 and the text size, so the stretch has at least one
        // character and stays inside the text. With a size of 10 and from 7 it is 8, 9 or 10.
        const std::size_t limit = from + 1 + rng() % (text.size() - from);
        // The piecewise search is also given the size of the text; both must give the same place
        // within from and limit.
        ASSERT_EQ(shell::line_rules::find_line_end(text.data(), text.size(), from, limit),
                  shell::line_rules::find_line_end_bytewise(text.data(), from, limit))
            << round;
    }
}

// --- line classes -----------------------------------------------------------------------

struct ClassCase {
    const char* name;
    std::string line;
    LineClass cls;
};

class ClassifyTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyTest, Classifies) { EXPECT_EQ(shell::classify(GetParam().line), GetParam().cls); }

// Several cases come in pairs around a boundary: 256 characters still make a title or a command,
// 257 make None. The long comment shows that its mark counts before its length, and
// "blank_then_tab" that the second character must be a blank or printable.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyTest,
    ::testing::Values(ClassCase{"empty", "", LineClass::Skipped},
                      ClassCase{"blanks_and_tabs", "  \t ", LineClass::Skipped},
                      ClassCase{"eight_bit_only", "\x80\xff\x01", LineClass::Skipped},
                      ClassCase{"apostrophe", "'note", LineClass::Skipped},
                      ClassCase{"semicolon", ";note", LineClass::Skipped},
                      ClassCase{"long_comment", ";" + std::string(300, 'c'), LineClass::Skipped},
                      ClassCase{"title", "&File", LineClass::Title},
                      ClassCase{"title_256", std::string(256, 'T'), LineClass::Title},
                      ClassCase{"title_257", std::string(257, 'T'), LineClass::None},
                      ClassCase{"item_two_chars", " x", LineClass::Item},
                      ClassCase{"item", " E&xit", LineClass::Item},
                      ClassCase{"command_two_blanks", "  x = 1", LineClass::Command},
                      ClassCase{"command_indented_semicolon", "  ; kept for the runner", LineClass::Command},
                      ClassCase{"command_tab", "\tx = 1", LineClass::Command},
                      ClassCase{"command_tab_short", "\tx", LineClass::Command},
                      ClassCase{"command_256", "  " + std::string(254, 'c'), LineClass::Command},
                      ClassCase{"command_257", "  " + std::string(255, 'c'), LineClass::None},
                      ClassCase{"blank_then_tab", " \tx", LineClass::None},
                      ClassCase{"blank_then_eight_bit", " \x80x", LineClass::None},
                      ClassCase{"eight_bit_first", "\xe9t\xe9", LineClass::None},
                      ClassCase{"control_first", "\x01title", LineClass::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuTexts, TitleAndItemPrefixes)
{
    // The leading "|" is taken off the title and turned into row_break. Blanks at the end stay
    // part of the text.
    EXPECT_EQ(shell::title_text("|&Tools").text, "&Tools");
    EXPECT_TRUE(shell::title_text("|&Tools").row_break);
    EXPECT_EQ(shell::title_text("&File  ").text, "&File  ");
    // Only one prefix is taken after the leading blank. "_" comes first here, so the "|" behind it
    // is text and sets no column break.
    const auto sep = shell::item_text(" _|x");
    EXPECT_TRUE(sep.separator_before);
    EXPECT_FALSE(sep.column_break);
    EXPECT_EQ(sep.text, "|x");
    const auto col = shell::item_text(" |x");
    EXPECT_TRUE(col.column_break);
    EXPECT_EQ(col.text, "x");
}

// --- the parse state machine ------------------------------------------------------------

TEST(ParseStep, ImpossibleStateGivesMessage521)
{
    // The number stands for no real state, and Title is an ordinary class, so the failure can come
    // from the state alone.
    const auto step = shell::parse_step(static_cast<shell::ParseState>(9), LineClass::Title);
    EXPECT_EQ(step.action, shell::ParseAction::Fail);
    EXPECT_EQ(step.message, msg::InternalError121);
}

// --- loading small menu files -----------------------------------------------------------

struct LoadCase {
    const char* name;
    std::string file; // "\n" is CR LF
    std::string menu;
    std::vector<std::string> boxes;
    // The identifier the next item would get, counted from 5000. Items whose drop-down was later
    // dropped still count: in "item_after_item_520" y took 5001, so this is 5002 although the bar
    // shows x alone.
    int next_id;
};

class LoadTest : public ::testing::TestWithParam<LoadCase>, public MenuFixture {};

TEST_P(LoadTest, BuildsBar)
{
    const LoadCase& c = GetParam();
    write(c.file);
    // A bad line does not make the load fail. The result is true and the menu stays valid, with
    // the error told in the boxes and the bar holding the drop-downs finished before it.
    EXPECT_TRUE(load());
    EXPECT_EQ(menu(), c.menu);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(runner.menu_file().next_id, c.next_id);
    EXPECT_FALSE(runner.menu_file().invalid);
    EXPECT_EQ(mem.dialogs.beeps(), 0);
}

// Two blanks and 255 letters make 257 characters: it begins like a command but is one character
// too long to have a class.
const std::string Long257 = std::string(2, ' ') + std::string(255, 'L');

INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(
        LoadCase{"empty", "", "", {}, 5000},
        LoadCase{"comments_only", "; one\n' two\n\n   \n", "", {}, 5000},
        LoadCase{"startup_block_not_shown",
                 "  a = 1\n x\n  b = 2\n&File\n E&xit\n  exit\n",
                 "TITLE &File\nITEM 5000 E&xit\n", {}, 5001},
        LoadCase{"ids_in_file_order",
                 "&File\n &Open\n  a\n E&xit\n  b\n&Edit\n &Copy\n  c\n",
                 "TITLE &File\nITEM 5000 &Open\nITEM 5001 E&xit\nTITLE &Edit\nITEM 5002 &Copy\n", {}, 5003},
        LoadCase{"blank_and_comment_lines_between",
                 "&File\n\n; a comment line\n'x\n &Open\n'c\n  a\n\n  ; in body\n",
                 "TITLE &File\nITEM 5000 &Open\n", {}, 5001},
        // Only the first column counts: a blank and ";" make an item.
        LoadCase{"indented_semicolon_is_an_item", "&File\n ;x\n  a\n", "TITLE &File\nITEM 5000 ;x\n", {}, 5001},
        LoadCase{"row_break_title", "&A\n x\n  a\n|&B\n y\n  b\n", "TITLE &A\nITEM 5000 x\nTITLE &B BREAK\nITEM 5001 y\n", {}, 5002},
        LoadCase{"title_trailing_blanks_kept", "&A  \n x\n  a\n", "TITLE &A  \nITEM 5000 x\n", {}, 5001},
        LoadCase{"separator_item", "&A\n x\n  a\n _y\n  b\n", "TITLE &A\nITEM 5000 x\nSEPARATOR\nITEM 5001 y\n", {}, 5002},
        LoadCase{"separator_alone_takes_an_id", "&A\n _\n  a\n", "TITLE &A\nSEPARATOR\nITEM 5000 \n", {}, 5001},
        LoadCase{"separator_then_bar_is_text", "&A\n _|y\n  a\n", "TITLE &A\nSEPARATOR\nITEM 5000 |y\n", {}, 5001},
        LoadCase{"column_item", "&A\n x\n  a\n |y\n  b\n", "TITLE &A\nITEM 5000 x\nITEM 5001 y COLUMN\n", {}, 5002},
        LoadCase{"final_title_without_items", "&A\n x\n  a\n&B\n", "TITLE &A\nITEM 5000 x\nTITLE &B\n", {}, 5001},
        LoadCase{"final_item_without_commands", "&A\n x\n  a\n y\n", "TITLE &A\nITEM 5000 x\nITEM 5001 y\n", {}, 5002},
        LoadCase{"command_of_256_characters", "&A\n x\n  " + std::string(254, 'c') + "\n", "TITLE &A\nITEM 5000 x\n", {}, 5001},
        LoadCase{"title_after_title_519",
                 "&A\n x\n  a\n&B\n&C\n y\n  b\n", "TITLE &A\nITEM 5000 x\n",
                 {error_box(519), line_box(502, "&C")}, 5001},
        LoadCase{"command_after_title_519", "&A\n  a\n", "", {error_box(519), line_box(502, "  a")}, 5000},
        LoadCase{"item_after_item_520",
                 "&A\n x\n  a\n&B\n y\n z\n  b\n", "TITLE &A\nITEM 5000 x\n",
                 {error_box(520), line_box(502, " z")}, 5002},
        LoadCase{"title_after_item_520", "&A\n x\n&B\n", "", {error_box(520), line_box(502, "&B")}, 5001},
        LoadCase{"line_of_257_characters_502",
                 "&A\n x\n  a\n&B\n y\n" + Long257 + "\n", "TITLE &A\nITEM 5000 x\n", {line_box(502, Long257)}, 5002},
        LoadCase{"blank_then_tab_502", "&A\n x\n \ta\n", "", {line_box(502, " \ta")}, 5001},
        LoadCase{"eight_bit_first_502", "\xe9t\xe9\n&A\n x\n  a\n", "", {line_box(502, "\xc3\xa9t\xc3\xa9")}, 5000},
        // A lone CR swallows the blank of the next line, which then reads as a title.
        LoadCase{"lone_cr", "&A\r x\n  a\n", "", {error_box(519), line_box(502, "x")}, 5000},
        // A NUL inside the file ends it.
        LoadCase{"nul_ends_file", std::string("&A\n x\n  a\n\0&B\n y\n  b\n", 21), "TITLE &A\nITEM 5000 x\n", {}, 5001},
        LoadCase{"ctrl_z_ends_lines", "&A\x1a\x1a x\x1a\x1a  a\x1a", "TITLE &A\nITEM 5000 x\n", {}, 5001}),
    [](const auto& info) { return std::string(info.param.name); });

// A file without any CR (a Unix text file) reads as if each LF ended its line with CR LF; a file
// holding a CR follows the line rules byte for byte, so a lone LF there stays inside its line.
TEST_F(MenuTest, UnixLineEndsReadAsCrLfLines)
{
    // The file is 426 bytes long with no CR in it. Read as a single line it would be cut at 257
    // characters, so thirty items in the bar prove that the LFs were taken as line ends.
    std::string file = "&File\n";
    for (int i = 0; i < 30; ++i) file += " Item\n  x = 1\n";
    write_raw(file);
    EXPECT_TRUE(load());
    std::string bar = "TITLE &File\n";
    for (int i = 0; i < 30; ++i) bar += "ITEM " + std::to_string(5000 + i) + " Item\n";
    EXPECT_EQ(menu(), bar);
    EXPECT_TRUE(boxes().empty());

    mem.dialogs.clear();
    // The one CR at the end is enough to put the whole file under the byte rules, so the two LFs
    // before it stay in the title.
    write_raw("&File\n E&xit\n  exit\r\n"); // one title line holding two line feeds
    EXPECT_TRUE(load());
    EXPECT_EQ(menu(), "TITLE &File\n E&xit\n  exit\n");
    EXPECT_TRUE(boxes().empty());
}

// Texts are UTF-8. A menu file that is not was written on the original platform: it is read as
// Windows-1252, in UTF-8, both for the bar and for the lines an item runs, unless it holds a
// jump line, whose offsets count the file's own bytes.
TEST_F(MenuTest, AFileOfTheOriginalPlatformReadsAsUtf8)
{
    loaded("&Fen\xeatre\n &M\xfcll \x80\n  a = 'Gr\xfc\xdf\x85'\n");
    EXPECT_EQ(menu(), "TITLE &Fen\xc3\xaatre\nITEM 5000 &M\xc3\xbcll \xe2\x82\xac\n");
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("a"), "Gr\xc3\xbc\xc3\x9f\xe2\x80\xa6");

    const std::string utf8 = "&Fen\xc3\xaatre\n &\xe4\xb8\xad\n  b = '\xc3\xbc'\n";
    loaded(utf8);
    EXPECT_EQ(menu(), "TITLE &Fen\xc3\xaatre\nITEM 5000 &\xe4\xb8\xad\n") << "UTF-8 stays as it is";
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("b"), "\xc3\xbc");

    // The jump line (0x9F and four offset bytes) goes on at offset 0x20 of the block, past the
    // assignment of c: the bytes before it keep their offsets, so the file is not converted.
    const std::string block = "  \x9f" "0020\r\n  c = '\xfc'\r\n  e = 1234\r\n  d = 1\r\n";
    ASSERT_EQ(block.find("  d"), 0x20u);
    write_raw("&J\r\n &Jump\r\n" + block);
    EXPECT_TRUE(load());
    runner.clear_first_start();
    runner.run_menu_command(5000, 0);
    EXPECT_EQ(var("d"), "1");
    EXPECT_EQ(var("c"), "<undefined>") << "the jump went past it";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, SizeLimit)
{
    const std::string body = crlf("&A\n x\n  a\n");
    // The body has 13 bytes, so 65520 blanks bring the file to 65533, the longest that loads. The
    // blanks give skipped lines and leave the bar as it was.
    std::string exact = body + std::string(65533 - body.size(), ' ');
    write_raw(exact);
    EXPECT_TRUE(load());
    EXPECT_EQ(menu(), "TITLE &A\nITEM 5000 x\n");
    EXPECT_TRUE(boxes().empty());

    // One more byte makes 65534, and the load fails before it touches the bar.
    write_raw(exact + " ");
    EXPECT_FALSE(load());
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(530)}));
    EXPECT_EQ(menu(), "TITLE &A\nITEM 5000 x\n") << "the old menu stays";
    EXPECT_TRUE(runner.menu_file().invalid);
}

TEST_F(MenuTest, MissingFileGives504AndTheNextLoadSearchesByName)
{
    // The directories are searched in this order, so the copy in /cur is found first although /win
    // has one too.
    mem.menu_source.set_search({"/cur", "/win"});
    mem.menu_source.write("/cur/BAYLARK.BLM", crlf("&Cur\n x\n  a\n"));
    mem.menu_source.write("/win/BAYLARK.BLM", crlf("&Win\n x\n  a\n"));
    EXPECT_TRUE(load());
    EXPECT_EQ(runner.menu_file().remembered_path, "/cur/BAYLARK.BLM");
    EXPECT_EQ(mem.menu_source.opens(), 1);

    // While the remembered path is valid a load re-opens it without searching.
    EXPECT_TRUE(load());
    EXPECT_EQ(mem.menu_source.opens(), 1);
    EXPECT_EQ(mem.menu_source.reopens(), 1);

    mem.menu_source.remove("/cur/BAYLARK.BLM");
    // The remembered path is tried alone: the load fails with 504 even though /win still holds a
    // copy. The failure clears path_valid, and that is what sends the next load back to the
    // search.
    EXPECT_FALSE(load());
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(504)}));
    EXPECT_EQ(menu(), "TITLE &Cur\nITEM 5000 x\n");
    EXPECT_TRUE(runner.menu_file().invalid);
    EXPECT_FALSE(runner.menu_file().path_valid);

    EXPECT_TRUE(load());
    EXPECT_EQ(menu(), "TITLE &Win\nITEM 5000 x\n");
    EXPECT_EQ(runner.menu_file().remembered_path, "/win/BAYLARK.BLM");
    EXPECT_FALSE(runner.menu_file().invalid);
}

TEST(MenuMessages, OpenErrorText)
{
    EXPECT_EQ(msg::load(504), "Menu file file open error.  BAYLARK.BLM does not exist?\r\n"
                              "See documentation about BAYLARK.MNU->BAYLARK.BLM conversion utility.");
}

// --- failures of the platform -----------------------------------------------------------

struct FaultCase {
    const char* name;
    platform::BlockFault block;
    bool read_fails;
    int message;
};

class LoadFaultTest : public ::testing::TestWithParam<FaultCase>, public MenuFixture {};

TEST_P(LoadFaultTest, EarlyFailureKeepsOldBarAndInvalidFlag)
{
    // The old menu has to be loaded before the faults are set, or there would be no bar to keep.
    loaded("&Old\n x\n  a\n");
    write("&New\n y\n  b\n");
    mem.menu_source.fail_next_block(GetParam().block);
    mem.menu_source.fail_reads(GetParam().read_fails);
    EXPECT_FALSE(load());
    EXPECT_EQ(boxes(), (std::vector<std::string>{error_box(GetParam().message)}));
    EXPECT_EQ(menu(), "TITLE &Old\nITEM 5000 x\n");
    // The old bar is still on show, but its items no longer count as usable: the flag stays set
    // until a load succeeds.
    EXPECT_TRUE(runner.menu_file().invalid);
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaultTest,
                         ::testing::Values(FaultCase{"allocate", platform::BlockFault::Allocate, false, 505},
                                           FaultCase{"lock", platform::BlockFault::Lock, false, 506},
                                           FaultCase{"read", platform::BlockFault::None, true, 507}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bar model whose menu operations fail on request.
class FailingModel : public shell::MenuModel {
public:
    int fail_create_at = -1; // the n-th create_menu (from 0) fails
    int fail_append_at = -1; // the n-th append_menu (from 0) fails
    // The count goes up on a failing call as well, and the base class is not called then, so no
    // menu is left in the model. The default of -1 matches no call.
    Handle create_menu() override { return m_creates++ == fail_create_at ? 0 : MenuModel::create_menu(); }
    bool append_menu(Handle menu, std::string_view text, int id, unsigned flags) override
    {
        // Separators are appended through this method too, so they count along with items and
        // drop-downs.
        return m_appends++ == fail_append_at ? false : MenuModel::append_menu(menu, text, id, flags);
    }

private:
    int m_creates = 0;
    int m_appends = 0;
};

struct BuildFaultCase {
    const char* name;
    int create_at;
    int append_at;
    bool loaded;
    std::string menu;
    std::vector<std::string> boxes;
};

// MenuFixture is not used here because its bar is a plain MenuModel; the test builds the same set
// of objects around a FailingModel.
class BuildFaultTest : public ::testing::TestWithParam<BuildFaultCase> {};

// File: "&A\n x\n  a\n&B\n _y\n  b\n". Creates: 0 bar, 1 A, 2 B. Appends: 0 x, 1 A to bar,
// 2 separator, 3 y, 4 B to bar.
TEST_P(BuildFaultTest, ReportsTheFailingOperation)
{
    const BuildFaultCase& c = GetParam();
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    FailingModel model;
    model.fail_create_at = c.create_at;
    model.fail_append_at = c.append_at;
    shell::MemoryRunHooks hooks;
    shell::MenuRunner runner{in, model, hooks};
    mem.menu_source.write("BAYLARK.BLM", crlf("&A\n x\n  a\n&B\n _y\n  b\n"));
    EXPECT_EQ(runner.load_menu(), c.loaded);
    EXPECT_EQ(listing(model.bar()), c.menu);
    std::vector<std::string> boxes;
    for (const auto& s : mem.dialogs.shown()) boxes.push_back(s.caption + "|" + s.text);
    EXPECT_EQ(boxes, c.boxes);
    // Only the failure to create the bar itself makes the load fail. After the others the load
    // counts as done and the menu as valid, with a shorter bar.
    EXPECT_EQ(runner.menu_file().invalid, !c.loaded);
    if (c.loaded) {
        // The one added is the bar itself. A drop-down that was given up half built but not
        // destroyed would make the live count larger than this.
        EXPECT_EQ(model.live_menus(), model.bar().dropdowns.size() + 1) << "no drop-down left behind";
    }
}

// A finished drop-down is put in the bar when the next title is read. That is why append 1, which
// adds &A, reports the line "&B", and why the last one, append 4, reports 517 without a line: the
// file has ended. A failed drop-down is 514 when it is the first and 512 when it comes later.
INSTANTIATE_TEST_SUITE_P(
    Operations, BuildFaultTest,
    ::testing::Values(
        BuildFaultCase{"bar_513", 0, -1, false, "", {error_box(513)}},
        BuildFaultCase{"first_dropdown_514", 1, -1, true, "", {error_box(514), line_box(502, "&A")}},
        BuildFaultCase{"later_dropdown_512", 2, -1, true, "TITLE &A\nITEM 5000 x\n", {error_box(512), line_box(502, "&B")}},
        BuildFaultCase{"item_516", -1, 0, true, "", {error_box(516), line_box(502, " x")}},
        BuildFaultCase{"dropdown_append_502", -1, 1, true, "", {line_box(502, "&B")}},
        BuildFaultCase{"separator_515", -1, 2, true, "TITLE &A\nITEM 5000 x\n", {error_box(515), line_box(502, " _y")}},
        BuildFaultCase{"last_dropdown_517", -1, 4, true, "TITLE &A\nITEM 5000 x\n", {error_box(517)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ReloadReplacesTheBarAndFreesTheOldOne)
{
    write("&A\n x\n  a\n&B\n y\n  b\n");
    ASSERT_TRUE(load());
    write("&C\n z\n  c\n");
    ASSERT_TRUE(load());
    EXPECT_EQ(menu(), "TITLE &C\nITEM 5000 z\n");
    // The new bar and its one drop-down. The old bar with its two drop-downs would raise the count
    // to 5 if it were not freed.
    EXPECT_EQ(bar.live_menus(), 2u);
    EXPECT_GE(bar.draws(), 2);
}

} // namespace

namespace {

// A menu file that claims a length and then gives endless bytes.
class EndlessFile : public platform::MenuFile {
public:
    explicit EndlessFile(std::uint64_t claimed) : m_claimed(claimed) {}
    platform::FileStamp stamp() override { return {}; }
    std::uint64_t length() override { return m_claimed; }
    // Fills all the room it is given and reports it as read, so the caller meets neither an end
    // nor an error and has to stop by its own limit.
    std::optional<std::size_t> read(char* into, std::size_t max) override
    {
        std::fill(into, into + max, ' ');
        read_total += max;
        return max;
    }
    std::uint64_t read_total = 0;

private:
    std::uint64_t m_claimed;
};

// Records the size of the work area asked for.
class RecordingSource : public platform::MenuSource {
public:
    std::unique_ptr<platform::MenuFile> open(std::string_view, std::string&) override { return nullptr; }
    std::unique_ptr<platform::MenuFile> reopen(std::string_view) override { return nullptr; }
    platform::BlockFault get_block(platform::MenuBlock& block, std::size_t size) override
    {
        asked = size;
        // The block is really allocated, because the reads that follow write into it.
        return block.allocate(size) ? platform::BlockFault::None : platform::BlockFault::Allocate;
    }
    std::size_t asked = 0;
};

} // namespace

// A file that is larger than it said, or endless, is read only as far as the limit and one byte.
TEST(MenuFileRead, ReadsAtMostTheLimitAndOneByte)
{
    // A claim of 10 is far less than the file gives, so the length cannot be relied on to end the
    // reading. A claim of 2 to the power of 40 must not decide the size of the work area.
    for (std::uint64_t claimed : {std::uint64_t{10}, std::uint64_t{1} << 40}) {
        EndlessFile file(claimed);
        RecordingSource source;
        shell::MenuText text;
        EXPECT_EQ(shell::read_whole(source, file, text), shell::ReadFault::TooBig) << claimed;
        // One byte past the limit is enough to know that the file is too big, so nothing more is
        // read.
        EXPECT_LE(file.read_total, shell::MaxMenuFileLength + 1) << claimed;
        EXPECT_LE(source.asked, shell::MaxMenuFileLength + 2) << claimed;
        EXPECT_TRUE(text.text().empty());
    }
}
