// Answers for boxes and dialogs given in advance, in the order they appear
// (the headless runner's --answer list and the tests' scripted user).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Answer {
    enum class Kind { Ok, Cancel, Yes, No, Next, Run, Text, Pick, None };
    Answer(Kind k = Kind::Ok, std::string typed = {}, int line = 0) : kind(k), text(std::move(typed)), pick(line) {}
    Kind kind;
    std::string text; // Text: the typed text
    int pick;         // Pick: the line chosen, counting from 1
};

// Parses "ok,cancel,text=abc,pick=2"; nothing when an entry is not an answer.
// A text answer runs to the next comma.
std::optional<std::vector<Answer>> parse_answers(std::string_view list);

} // namespace platform
