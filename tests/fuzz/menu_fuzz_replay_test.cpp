// The menu fuzz targets' checks over the inputs that matter most: large random files, very
// long lines, files without CR.
#include "fuzz/menu_fuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The standard fixes the output of mt19937 and no distribution is used, so a seed printed by a
// failing check rebuilds the same bytes on any host.
std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

// Random lines made of the characters that matter to the line rules.
std::string random_menu(std::size_t size, unsigned seed, bool with_cr)
{
    // The lengths are explicit because the first set ends in a NUL, which would otherwise be
    // dropped. They must be kept in step with the literals: 14 characters with CR, 11 without.
    const std::string alphabet = with_cr ? std::string(" \t\r\n_|&;'xX\x1a\x80\0", 14) : std::string(" \t\n_|&;'xX\x80", 11);
    std::mt19937 gen(seed);
    std::string out;
    while (out.size() < size) {
        const unsigned pick = gen() % 8;
        // Three picks in eight add a whole piece, so that real line structure turns up; the other
        // five add a single character.
        if (pick == 0) out += with_cr ? "\r\n" : "\n";
        else if (pick == 1) out += " Item\r\n  x = 1\r\n";
        else if (pick == 2) out += "&Title\r\n";
        else out += alphabet[gen() % alphabet.size()];
    }
    // The last piece can overshoot, so the cut gives the exact size and may fall inside a piece,
    // even between CR and LF.
    out.resize(size);
    // The fixed pieces above carry CR in either mode. Here each becomes LF, so "&Title\r\n" ends
    // in two LFs, which adds an empty line.
    if (!with_cr)
        for (char& c : out)
            if (c == '\r') c = '\n';
    return out;
}

// Pointer and size go together, so NUL bytes inside the text count as input.
bool load(const std::string& s) { return fuzz::menu_load_one(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
bool scan(const std::string& s) { return fuzz::menu_scan_one(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

TEST(MenuFuzzReplay, RandomBytesOf64K)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        EXPECT_TRUE(load(random_bytes(65536, seed))) << seed;
        EXPECT_TRUE(load(random_bytes(65533, seed))) << seed;
        EXPECT_TRUE(scan(random_bytes(65536, seed))) << seed;
    }
}

TEST(MenuFuzzReplay, RandomMenusWithAndWithoutCr)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        for (bool cr : {true, false}) {
            const std::string menu = random_menu(20000 + seed * 5000, seed, cr);
            EXPECT_TRUE(load(menu)) << seed << cr;
            // The explicit 2 keeps the NUL in the prefix; without it "\x00\x80" would be an empty
            // string.
            EXPECT_TRUE(scan(std::string("\x03\x00", 2) + menu)) << seed << cr;
            EXPECT_TRUE(scan(std::string("\x00\x80", 2) + menu)) << seed << cr;
        }
    }
}

TEST(MenuFuzzReplay, LinesOf10000Characters)
{
    const std::string long_line(10000, 'x');
    // The long line takes a different place in each input: alone without a line end, at several
    // indents, after a semicolon, before the first title, and as blanks only.
    const std::string files[] = {
        long_line,
        "&A\r\n x\r\n  " + long_line + "\r\n y\r\n  b\r\n",
        "&A\r\n x\r\n  a\r\n;" + long_line + "\r\n y\r\n  b\r\n",
        "&A\r\n " + long_line + "\r\n  a\r\n",
        "  " + long_line + "\r\n&A\r\n x\r\n  a\r\n",
        std::string(10000, ' ') + "\r\n&A\r\n x\r\n  a\r\n",
    };
    for (const std::string& f : files) {
        EXPECT_TRUE(load(f));
        EXPECT_TRUE(scan(std::string("\x00\x00", 2) + f));
        EXPECT_TRUE(scan(std::string("\x01\x00", 2) + f));
        EXPECT_TRUE(scan(std::string("\x00\x80", 2) + f));
    }
}

TEST(MenuFuzzReplay, FilesWithoutCr)
{
    std::string lf_menu;
    while (lf_menu.size() < 60000) lf_menu += "&Title\n Item\n  x = 1\n";
    EXPECT_TRUE(load(lf_menu));
    EXPECT_TRUE(load(std::string(65533, '\n')));
    // The last line ends with the file, not with a LF.
    EXPECT_TRUE(load("&A\n x\n  a = 1"));
    EXPECT_TRUE(scan(std::string("\x00\x00", 2) + lf_menu));
}

TEST(MenuFuzzReplay, TinyInputs)
{
    // The inputs go to scan bare as well, so some are shorter than the two-byte prefix used
    // elsewhere.
    for (const std::string& s : {std::string(), std::string("\r"), std::string("\0", 1), std::string("\x1a"), std::string(" "),
                                std::string("x"), std::string(" x"), std::string("  x")}) {
        EXPECT_TRUE(load(s));
        EXPECT_TRUE(scan(s));
        EXPECT_TRUE(scan(std::string("\x00\x80", 2) + s));
    }
}

} // namespace
