// bl-tree: BL-TREE, the directory tree of a drive. With --print the tree of a drive as text,
// for scripts and tests; otherwise the window, bl-tree-window: beside this program in the build
// tree, in libexec/baylark/ once installed.
#include "apps/bl-tree/print_tree.h"
#include "apps/bl-tree/tree_options.h"
#include "dll/bl_dll.h"
#include "host/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string own_directory()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string path(buf, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

#ifndef BAYLARK_LIBEXEC_FROM_BIN
#define BAYLARK_LIBEXEC_FROM_BIN "../libexec/baylark"
#endif

// The window program: in the libexec directory of the installed tree, else beside this program
// (the build tree).
std::string window_program()
{
    const std::string here = own_directory();
    const std::string installed = here + "/" BAYLARK_LIBEXEC_FROM_BIN "/bl-tree-window";
    if (::access(installed.c_str(), X_OK) == 0) return installed;
    return here + "/bl-tree-window";
}

} // namespace

int main(int argc, char** argv)
{
    const bl_tree::Options options = bl_tree::parse_options(argc, argv);
    // A session name that cannot be used is refused: it must never mean the user's own programs.
    if (const std::string problem = dll::session_problem(); !problem.empty()) bl_tree::usage_error(problem);
    if (!options.print) {
        // The same process becomes the window, under this program's name.
        const std::string window = window_program();
        ::execv(window.c_str(), argv);
        bl_tree::usage_error("cannot start " + window + ": " + std::strerror(errno));
    }
    host::ProfileFile profile(host::default_profile_path());
    std::string error;
    auto fs = host::make_file_system(profile, options.drives, error);
    if (!fs) bl_tree::usage_error(error);
    std::string out;
    if (!bl_tree::print_tree(*fs, options.drive ? options.drive : fs->current_drive(), out, error))
        bl_tree::usage_error(error);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
