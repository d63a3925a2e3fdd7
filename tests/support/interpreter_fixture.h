// A fresh interpreter over in-memory services for each test.
#pragma once
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/executor.h"
#include "script/interpreter.h"
#include "tests/support/crlf.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

struct InterpreterFixture {
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};

    // Runs lines given with "\n" between them as one menu command (CR LF in the block).
    bool run(std::string_view lines)
    {
        const std::string block = crlf(lines);
        script::begin_menu_command(in);
        return script::run_lines(in, block);
    }

    // Runs one statement; returns the last error code.
    err::Code eval(std::string_view text, script::Value& out) { return script::run_statement(in, text, out); }

    // The text of a variable as %name% gives it, or "<undefined>".
    std::string var(std::string_view name)
    {
        return script::variable_text(in, name).value_or("<undefined>");
    }

    const std::vector<platform::ShownDialog>& shown() const { return mem.dialogs.shown(); }
};

} // namespace testing_support
