// The variable-count protocol, kept in a header because each caller hands its own use().
#pragma once
#include "script/interpreter.h"

namespace script {

template <typename Use>
bool for_each_argument(Interpreter& in, Call& c, err::Code syntax_error, Use use)
{
    Value& slot = c.slots[0];
    for (;;) {
        slot.reset();
        After after = After::Other;
        if (!c.arguments->next(after)) return false;
        if (after == After::Other) {
            in.last_error = syntax_error;
            return false;
        }
        if (!use(slot)) return false;
        if (after == After::Close) return true;
    }
}

} // namespace script
