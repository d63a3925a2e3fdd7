// JSON as compositors answer over their own sockets (sway's IPC, Hyprland's): read into plain
// values, for the few fields the desktop takes from them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct JsonMember;

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                                       // a string
    std::vector<JsonValue> items;                           // an array
    std::vector<JsonMember> members; // an object, in document order

    // The member of that name, or nothing (also for anything but an object).
    const JsonValue* get(std::string_view name) const;
    // Conveniences for a member: its number, string or boolean, else the fallback.
    double number_of(std::string_view name, double fallback = 0) const;
    std::string_view text_of(std::string_view name) const;
    bool bool_of(std::string_view name, bool fallback = false) const;
};

// A member of an object. Its own type, not a pair: a pair may not hold the JsonValue that is
// still being declared, a vector of a declared type may.
struct JsonMember {
    std::string name;
    JsonValue value;
};

// The whole text as one value; nothing when it is not well-formed JSON (or nests deeper than
// 256 levels). \u escapes become UTF-8, a lone surrogate U+FFFD.
std::optional<JsonValue> parse_json(std::string_view text);
// A JSON string literal of UTF-8 text (control characters, quotes and backslashes escaped), for
// requests written to the compositors' services.
std::string json_quote(std::string_view text);

} // namespace host
