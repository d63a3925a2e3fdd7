// The Linux implementations of the services the interpreter needs: clock, environment,
// the profile file and reading files by a script's name.
#pragma once
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/profile.h"

#include <map>
#include <string>
#include <vector>

namespace host {

class HostClock : public platform::Clock {
public:
    std::uint32_t tick_count() override;
    platform::LocalTime local_time() override;
};

// The environment as it was when the program started.
class HostEnvironment : public platform::Environment {
public:
    HostEnvironment();
    std::optional<std::string> get(std::string_view name) const override;

private:
    std::map<std::string, std::string, std::less<>> m_vars;
};

// Opens a file by the name a script gives. Over a file service the name is a DOS name
// ("C:\DIR\FILE", "C:FILE", "\DIR\FILE", "SUB\FILE") resolved by it, and a bare name is searched
// in the current directory, the program's directory and PATH. Without one, a name with a
// directory is taken as written ("\" as "/") and a bare name searched in the same places.
class HostFileReader : public platform::FileReader {
public:
    explicit HostFileReader(std::string program_dir = {}) : m_program_dir(std::move(program_dir)) {}
    explicit HostFileReader(platform::FileSystem& file_system) : m_file_system(&file_system) {}
    std::optional<std::string> read_file(std::string_view name) override;

private:
    std::string m_program_dir;
    platform::FileSystem* m_file_system = nullptr;
};

// The directory of the running program.
std::string program_directory();

} // namespace host
