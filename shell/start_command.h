// NewLark's command line at start-up: a menu file name, or a document or program to open
// through the launch operation, after which NewLark comes up as an inactive icon.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform { class FileSystem; }

namespace shell {

constexpr std::string_view DefaultMenuFile = "BAYLARK.BLM";
constexpr std::size_t CommandLineLimit = 256;

// Where the menu file's name came from: the default name is searched only where the user's
// own menus live, a name from the command line also where the user started NewLark.
enum class MenuFileOrigin { Default, CommandLine };

struct StartCommand {
    std::string menu_file{DefaultMenuFile};
    MenuFileOrigin origin = MenuFileOrigin::Default;
    // The argument handed to the launch operation (show command 1, not a directory).
    std::optional<std::string> open;
    // Clear when an argument was opened: the main window starts minimised without activation.
    bool show = true;
};

// The command line as one text: the arguments joined by blanks, an argument holding a blank
// in double quotes, at most 256 characters.
std::string join_arguments(const std::vector<std::string>& arguments);

// The start-up rules for the command line. opened_by_parent is the argument a NewLark handed
// to the launch operation when it started this one (empty when none): the same argument is
// not handed on again, so an association that names NewLark cannot start it over and over.
// A name ending in ".BLM" that is longer than 12 characters (a host path) is taken as the
// menu file too, for the same reason. A line that is one argument in double quotes is read
// without them.
StartCommand read_start_command(std::string_view line, std::string_view opened_by_parent = {});

// NewLark starts in the drive and directory of its working directory when that lies on a
// drive of the table (BL-TREE starts it in the directory chosen): dos_name is the working
// directory's DOS name ("C:\\WORK"), or nothing when it lies on no drive. The drive becomes
// the current one only when its directory can be entered; otherwise the file service keeps
// its start (the first drive, at its root). True when it changed.
bool enter_start_directory(platform::FileSystem& fs, const std::optional<std::string>& dos_name);

// The environment variable through which a NewLark tells the one it starts what it opened.
constexpr const char* OpenedByParentVariable = "BAYLARK_OPENED";

} // namespace shell
