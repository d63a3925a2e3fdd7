// The request with which the file list opens its focused entry: the launch operation (start a
// program, open a document, enter a directory) is given a show command, the name and whether
// the entry is a directory.
#pragma once
#include "platform/bl_dll.h"
#include <string>
#include <string_view>
#include <vector>

namespace browser {

// The show commands are the platform's (platform::show).
namespace show = platform::show;

enum class EntryKind { File, Directory };

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void launch(int show_command, std::string_view name, EntryKind kind) = 0;
};

struct LaunchRequest {
    int show_command = show::Normal;
    std::string name;
    EntryKind kind = EntryKind::File;
    bool operator==(const LaunchRequest&) const = default;
};

// Keeps every request; for tests and for a browser without a launcher.
class RecordingLauncher : public Launcher {
public:
    void launch(int show_command, std::string_view name, EntryKind kind) override
    {
        requests.push_back({show_command, std::string(name), kind});
    }
    std::vector<LaunchRequest> requests;
};

} // namespace browser
