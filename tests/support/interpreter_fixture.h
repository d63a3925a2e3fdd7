// A fresh interpreter over in-memory services for each test.
#pragma once
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/evaluator.h"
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

    // Evaluates one expression statement; returns the last error code.
    err::Code eval(std::string_view text, script::Value& out)
    {
        line = text;
        script::start_line(in.tok, line, 0);
        in.last_error = err::None;
        out.reset();
        if (script::next_token(in)) script::evaluate_statement(in, out);
        if (in.last_error == err::None && in.tok.current.kind != script::TokenKind::End)
            in.last_error = err::PastExpectedEnd;
        return in.last_error;
    }

    // The text of a variable as %name% gives it, or "<undefined>".
    std::string var(std::string_view name)
    {
        return script::variable_text(in, name).value_or("<undefined>");
    }

    const std::vector<platform::ShownDialog>& shown() const { return mem.dialogs.shown(); }

    std::string line;
};

} // namespace testing_support
