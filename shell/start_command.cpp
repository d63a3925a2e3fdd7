#include "shell/start_command.h"

#include "platform/ascii_case.h"
#include "platform/dos_names.h"
#include "platform/file_system.h"

namespace shell {

namespace {

bool ends_with_blm(std::string_view text)
{
    return text.size() >= 4 && platform::upper_text(text.substr(text.size() - 4)) == ".BLM";
}

} // namespace

std::string join_arguments(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& a : arguments) {
        if (!line.empty()) line += ' ';
        if (a.find(' ') != std::string::npos)
            line += '"' + a + '"';
        else
            line += a;
    }
    if (line.size() > CommandLineLimit) line.resize(CommandLineLimit);
    return line;
}

StartCommand read_start_command(std::string_view line, std::string_view opened_by_parent)
{
    StartCommand out;
    std::string_view arg = line.substr(0, std::min(line.size(), CommandLineLimit));
    if (arg.size() > 5 && arg.back() == ' ') arg.remove_suffix(1);
    // One argument holding a blank comes in double quotes (join_arguments): the name is what
    // stands inside them.
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"' &&
        arg.substr(1, arg.size() - 2).find('"') == std::string_view::npos)
        arg = arg.substr(1, arg.size() - 2);
    const std::size_t length = arg.size();
    if (length >= 5 && length <= 12) {
        const std::string upper = platform::upper_text(arg);
        if (ends_with_blm(upper)) {
            out.menu_file = upper;
            out.origin = MenuFileOrigin::CommandLine;
            return out;
        }
    } else if (length > 12 && ends_with_blm(arg)) {
        // Handed to the launch operation, the "BLM" association would start NewLark again with
        // the same argument.
        out.menu_file = std::string(arg);
        out.origin = MenuFileOrigin::CommandLine;
        return out;
    }
    if (length == 0) return out;
    if (!opened_by_parent.empty() && arg == opened_by_parent) return out;
    out.open = std::string(arg);
    out.show = false;
    return out;
}

bool enter_start_directory(platform::FileSystem& fs, const std::optional<std::string>& dos_name)
{
    if (!dos_name) return false;
    const std::optional<platform::DosPath> path = platform::parse_dos_path(*dos_name, fs.current_drive());
    if (!path || path->path.empty() || path->path[0] != '\\') return false;
    if (!fs.change_directory(*path)) return false;
    return fs.select_drive(path->drive);
}

} // namespace shell
