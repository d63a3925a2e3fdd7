// The Linux clock and environment, and the program's own directory.
#pragma once
#include "platform/clock.h"
#include "platform/environment.h"

#include <map>
#include <string>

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

// The directory of the running program.
std::string program_directory();

} // namespace host
