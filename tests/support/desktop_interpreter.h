// An interpreter whose window functions act on a real desktop (the rest of its services in
// memory), for the tests of a desktop against its server.
#pragma once
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "tests/support/crlf.h"

#include <string>
#include <string_view>

namespace testing_support {

struct DesktopInterpreter {
    explicit DesktopInterpreter(platform::Desktop& desktop) : in(services(desktop), library::catalogue()) {}

    // Runs lines as one menu command; the error mode is @off so warnings only set LastError.
    bool run(std::string_view lines)
    {
        const std::string block = testing_support::crlf(std::string("error(@off)\n") + std::string(lines));
        script::begin_menu_command(in);
        return script::run_lines(in, block);
    }
    std::string var(std::string_view name) { return script::variable_text(in, name).value_or("<undefined>"); }
    // The whole text of a string variable (%name% gives at most a line of it).
    std::string text(std::string_view name)
    {
        const script::Variable* v = in.vars.find(name);
        return v ? v->text : std::string();
    }

    platform::MemoryServices mem;
    script::Interpreter in;

private:
    platform::Services services(platform::Desktop& desktop)
    {
        platform::Services s = mem.services();
        return platform::Services{s.dialogs, s.pump, s.clock, s.environment, s.profile, s.input, s.files,
                                  s.menu_source, s.file_system, s.clipboard, s.dll, s.workdir, desktop};
    }
};

} // namespace testing_support
