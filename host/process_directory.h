// The current directory of this process as drive and path: C: is the home directory and Z:
// the root, the two drives a fresh profile has. Stands in for the drive table until the
// programs are wired to it.
#pragma once
#include "platform/working_directory.h"

namespace host {

class ProcessDirectory : public platform::WorkingDirectory {
public:
    std::string current() override;
    bool enter(std::string_view path) override;
    std::string host_path(std::string_view path) override;
};

} // namespace host
