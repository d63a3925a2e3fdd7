/*
 * Cuts a comma-separated list into items and turns each into one answer, keeping their order. A
 * single item that is not an answer rejects the whole list.
 */
#include "platform/scripted_answers.h"

#include <charconv>

namespace platform {
namespace {

std::optional<Answer> parse_one(std::string_view item)
{
    using K = Answer::Kind;
    struct Word { std::string_view name; K kind; };
    static constexpr Word words[] = {
        {"ok", K::Ok}, {"cancel", K::Cancel}, {"yes", K::Yes}, {"no", K::No},
        {"next", K::Next}, {"run", K::Run}, {"none", K::None},
    };
    for (const Word& w : words)
        if (item == w.name) return Answer{w.kind, {}, 0};
    if (item.starts_with("text=")) return Answer{K::Text, std::string(item.substr(5)), 0};
    if (item.starts_with("pick=")) {
        std::string_view digits = item.substr(5);
        int n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The whole rest must be a number from 1 up: pick=2x stops before the x, pick=0 is too low
        // and pick= has no digits, so each of them fails.
        if (ec != std::errc() || end != digits.data() + digits.size() || n < 1) return std::nullopt;
        return Answer{K::Pick, {}, n};
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<Answer>> parse_answers(std::string_view list)
{
    std::vector<Answer> answers;
    // An empty list succeeds with no answers. "ok," gives one answer, but "ok,,no" fails on its
    // empty middle item.
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        auto answer = parse_one(item);
        if (!answer) return std::nullopt;
        answers.push_back(*answer);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return answers;
}

} // namespace platform
