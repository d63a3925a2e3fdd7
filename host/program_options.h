// The command line of a Baylark program in the GNU forms, read with getopt_long: long options
// as "--name VALUE" or "--name=VALUE" (an unambiguous prefix of the name will do), "--" ending
// the options, and --help and --version answered on standard output with status 0. What is
// not an option is an operand, handed over in its place among the options.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace host {

// What a program's usage messages begin with and what --help prints.
struct ProgramText {
    const char* name;  // "bl-run": the start of every message and of the version line
    const char* usage; // the whole --help text
};

enum class Takes { Nothing, Value };

struct ProgramOption {
    const char* name; // without the leading dashes
    Takes takes;
    int id; // handed to the reader; above OperandId
    char short_name = 0; // a one-letter form ("-h"), 0 for none
};

// The id under which an operand is handed to the reader.
constexpr int OperandId = 0;

// Whether an argument such as "-5" is an operand (BL-BLNK's idle minutes) or an option.
enum class NegativeNumbers { AreOptions, AreOperands };

// Takes an option (value empty for one that takes none) or, with OperandId, an operand.
using OptionReader = std::function<void(int id, std::string_view value)>;

// Reads argv. --help (also -h) and --version print their text and exit 0; an unknown or
// ambiguous option, or one without its value, exits 2 with one line on standard error.
void read_command_line(int argc, char** argv, const ProgramText& program, std::span<const ProgramOption> options,
                       const OptionReader& reader, NegativeNumbers negative = NegativeNumbers::AreOptions);

// "NAME (Baylark) VERSION": what --version prints.
std::string version_line(std::string_view program);

// Prints "NAME: text" on standard error and exits with status 2.
[[noreturn]] void usage_error(const ProgramText& program, std::string_view text);

} // namespace host
