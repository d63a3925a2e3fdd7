// Starting programs on the host: the program search, the parameter text as arguments, and
// posix_spawn (never a shell); children are reaped when they end.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dll {

// The host path of a program name: a name with a directory as written ("\" read as "/"; a
// relative one below the working directory), otherwise searched in this program's directory,
// PATH, then the working directory last ("" for this process's own), so that a program
// planted in a browsed directory never stands in for a command. Exact letter case wins, else
// the first case-variant in byte order. A name ending in .EXE or .COM that is not found is
// looked up again without that ending. "" when not found.
std::string search_program(std::string_view name, const std::string& working_directory = {});

std::vector<std::string> parameter_arguments(std::string_view parameters);

// The argument vector for a found program: a .BAT file runs with /bin/sh.
std::vector<std::string> command_for(const std::string& path, std::string_view parameters);

// Starts the command in its own process group with default signal handling, in the working
// directory ("" for this process's own), with this process's environment less the variables
// named in left_out; the pid, or -1 when the start failed.
int spawn(const std::vector<std::string>& command, const std::string& working_directory = {},
          const std::vector<std::string>& left_out = {});

} // namespace dll
