#include "host/program_options.h"

#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <vector>

#ifndef BAYLARK_VERSION
#define BAYLARK_VERSION "0"
#endif

namespace host {

namespace {

// getopt_long hands back a long option as this plus its index in the table.
constexpr int LongBase = 0x1000;
constexpr int HelpId = -1, VersionId = -2;
// In-order mode: an operand comes back as if it were the value of an option with code 1.
constexpr int InOrderOperand = 1;

bool negative_number(const char* arg) { return arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9'; }

// The option as the user wrote it, without a value joined by "=".
std::string written(const char* arg)
{
    const std::string_view text(arg);
    return std::string(text.substr(0, text.find('=')));
}

} // namespace

std::string version_line(std::string_view program) { return std::string(program) + " (Baylark) " BAYLARK_VERSION; }

void usage_error(const ProgramText& program, std::string_view text)
{
    std::fprintf(stderr, "%s: %.*s\n", program.name, static_cast<int>(text.size()), text.data());
    std::exit(2);
}

void read_command_line(int argc, char** argv, const ProgramText& program, std::span<const ProgramOption> options,
                       const OptionReader& reader, NegativeNumbers negative)
{
    std::vector<ProgramOption> all{{"help", Takes::Nothing, HelpId, 'h'}, {"version", Takes::Nothing, VersionId}};
    all.insert(all.end(), options.begin(), options.end());

    std::vector<option> table;
    // "-": operands come back in their place; ":": a missing value is told apart, no message.
    std::string shorts = "-:";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ProgramOption& o = all[i];
        table.push_back(option{o.name, o.takes == Takes::Value ? required_argument : no_argument, nullptr,
                               LongBase + static_cast<int>(i)});
        if (o.short_name) {
            shorts += o.short_name;
            if (o.takes == Takes::Value) shorts += ':';
        }
    }
    table.push_back(option{nullptr, 0, nullptr, 0});

    // A negative number stands in the copy as a text getopt takes for an operand; the operand
    // handed back is then the number as written.
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> stand_ins;
    stand_ins.reserve(static_cast<std::size_t>(argc));
    if (negative == NegativeNumbers::AreOperands) {
        for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
            if (negative_number(argv[i])) {
                stand_ins.emplace_back("n");
                args[static_cast<std::size_t>(i)] = stand_ins.back().data();
            }
    }
    auto original = [&](const char* arg) -> std::string_view {
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i] == arg) return argv[i];
        return arg;
    };
    args.push_back(nullptr);

    auto take = [&](const ProgramOption& o, const char* value) {
        if (o.id == HelpId) {
            std::fputs(program.usage, stdout);
            std::exit(0);
        }
        if (o.id == VersionId) {
            std::printf("%s\n", version_line(program.name).c_str());
            std::exit(0);
        }
        reader(o.id, value ? std::string_view(value) : std::string_view());
    };

    // The option getopt_long stopped at: its code names a known one, else it is as written.
    auto faulty_option = [&]() -> std::string {
        if (optopt >= LongBase) return std::string("--") + all[static_cast<std::size_t>(optopt - LongBase)].name;
        if (optopt > 0) return std::string("-") + static_cast<char>(optopt);
        return written(args[static_cast<std::size_t>(optind - 1)]);
    };

    opterr = 0;
    optind = 0; // a fresh scan, also when a program reads a command line twice
    for (;;) {
        const int c = ::getopt_long(argc, args.data(), shorts.c_str(), table.data(), nullptr);
        if (c == -1) break;
        if (c == InOrderOperand) {
            reader(OperandId, original(optarg));
        } else if (c >= LongBase) {
            take(all[static_cast<std::size_t>(c - LongBase)], optarg);
        } else if (c == ':') {
            usage_error(program, faulty_option() + " needs a value");
        } else if (c == '?') {
            // A known option here was given a value it does not take.
            if (optopt >= LongBase) usage_error(program, faulty_option() + " takes no value");
            usage_error(program, "unknown option " + faulty_option());
        } else {
            for (const ProgramOption& o : all)
                if (o.short_name == c) take(o, optarg);
        }
    }
    // After "--" everything is an operand.
    for (int i = optind; i < argc; ++i) reader(OperandId, argv[i]);
}

} // namespace host
