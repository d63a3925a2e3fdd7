// Starting programs for the Baylark programs: DODARUNRUN's search and start, the library's
// message for a program not found, and the list of programs this process started.
#include "dll/attachment.h"
#include "dll/launcher.h"
#include "platform/bl_dll_strings.h"

#include <cstdio>

namespace dll {

namespace {

constexpr std::size_t ParameterLimit = 255;
constexpr std::size_t LaunchesKept = 64;

void show_notice(std::string_view text, std::string_view caption)
{
    Notice notice;
    {
        Attachment& a = attachment();
        std::lock_guard g(a.lock);
        notice = a.notice;
    }
    if (notice) notice(text, caption);
    else std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
}

} // namespace

void set_notice(Notice notice)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    a.notice = std::move(notice);
}

std::vector<Launch> launches()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    return a.launched;
}

int run_program(std::uint16_t show, std::string_view program, std::string_view parameters, std::string_view given_name,
                const StartPlace& place)
{
    // A NUL inside a name would end it early on the host and name another file.
    const bool whole = program.find('\0') == std::string_view::npos;
    const std::string path = whole ? search_program(program, place.working_directory) : std::string();
    if (path.empty()) {
        show_notice(msg::ExecutableNotFound, given_name);
        return 0;
    }
    if (parameters.size() > ParameterLimit || parameters.find('\0') != std::string_view::npos) return 0;
    std::vector<std::string> command = command_for(path, parameters);
    if (place.argument) // the parameter words are the last ones (a batch file has /bin/sh before it)
        for (std::size_t i = command.size() - parameter_arguments(parameters).size(); i < command.size(); ++i)
            command[i] = place.argument(command[i]);
    std::vector<std::string> left_out;
    {
        Attachment& a = attachment();
        std::lock_guard g(a.lock);
        left_out = a.own_variables;
    }
    const int pid = spawn(command, place.working_directory, left_out);
    if (pid > 0) {
        Attachment& a = attachment();
        std::lock_guard g(a.lock);
        if (a.launched.size() >= LaunchesKept) a.launched.erase(a.launched.begin());
        a.launched.push_back({pid, show, path, {command.begin() + 1, command.end()}});
    }
    return 1; // the start was attempted; its own failure is not reported
}

void keep_from_started_programs(std::string_view variable)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    a.own_variables.emplace_back(variable);
}

std::string find_program(std::string_view name) { return search_program(name); }

std::vector<std::string> split_parameters(std::string_view parameters) { return parameter_arguments(parameters); }

} // namespace dll
