// The variable-count protocol, kept in a header because each caller hands its own use().
#pragma once
#include "script/evaluator.h"
#include "script/interpreter.h"
#include "script/symbol_table.h"

namespace script {

template <typename Use>
bool for_each_argument(Interpreter& in, Slots& slots, err::Code syntax_error, Use use)
{
    Value& slot = slots[0];
    for (;;) {
        slot.reset();
        if (!next_token(in) || !evaluate_statement(in, slot)) return false;
        const Token& t = in.tok.current;
        const bool comma = is_keyword(t, sym::Comma), close = is_keyword(t, sym::RParen);
        if (!comma && !close) {
            in.last_error = syntax_error;
            return false;
        }
        if (!use(slot)) return false;
        if (close) return true;
    }
}

} // namespace script
