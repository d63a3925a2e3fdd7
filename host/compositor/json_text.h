// The JSON that the window services inside the compositor (the KWin script, the GNOME Shell
// extension) and this program exchange: a reader of what their JSON.stringify writes (checked,
// nested at most 32 deep), and the quoting of texts for the requests written here.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::compositor {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // The member of an object, or nullptr.
    const Json* get(std::string_view key) const;
    // The value as an integer (clamped to int; 0 for what is not a number).
    int integer() const;
    bool truth() const { return kind == Kind::Bool && boolean; }
};

std::optional<Json> parse_json(std::string_view text);
// A JSON string literal of UTF-8 text (control characters, quotes and backslashes escaped).
std::string json_quote(std::string_view text);

} // namespace host::compositor
