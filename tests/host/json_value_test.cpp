// JSON as compositors answer: what is read, what is refused.
#include "host/json_value.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonValue, ReadsTheValuesOfADocument)
{
    const auto v = host::parse_json(R"( {"id": 7, "name": "foot \"A\"", "rect": {"x": -3, "width": 1.5e3},
        "nodes": [true, false, null, []], "empty": {} } )");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->number_of("id"), 7);
    EXPECT_EQ(v->text_of("name"), "foot \"A\"");
    ASSERT_TRUE(v->get("rect"));
    EXPECT_EQ(v->get("rect")->number_of("x"), -3);
    EXPECT_EQ(v->get("rect")->number_of("width"), 1500);
    const host::JsonValue* nodes = v->get("nodes");
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->items.size(), 4u);
    EXPECT_TRUE(nodes->items[0].boolean);
    EXPECT_EQ(nodes->items[2].type, host::JsonValue::Type::Null);
    EXPECT_EQ(nodes->items[3].type, host::JsonValue::Type::Array);
    // A member that is not there, or not of the kind asked for, gives the fallback.
    EXPECT_EQ(v->number_of("name", -1), -1);
    EXPECT_EQ(v->text_of("id"), "");
    EXPECT_TRUE(v->bool_of("missing", true));
    EXPECT_EQ(v->get("empty")->members.size(), 0u);
}

TEST(JsonValue, EscapesBecomeUtf8)
{
    struct Case {
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        {R"("a\tb\nc\\d\/e")", "a\tb\nc\\d/e"},
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u20ac")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}, // a surrogate pair
        {R"("\ud83d x")", "\xEF\xBF\xBD x"},       // a lone high surrogate
        {R"("\ude00")", "\xEF\xBF\xBD"},           // a lone low one
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},        // UTF-8 as it is
    };
    for (const Case& c : cases) {
        const auto v = host::parse_json(c.json);
        ASSERT_TRUE(v) << c.json;
        EXPECT_EQ(v->text, c.text) << c.json;
    }
}

TEST(JsonValue, RefusesWhatIsNotJson)
{
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "{\"a\": 1,}", "\"open", "\"bad \\q\"", "01x", "-",
                            "1.", "1e", "tru", "[1] 2", "{\"a\": \"\\u12\"}"})
        EXPECT_FALSE(host::parse_json(bad)) << bad;
    // Nesting deeper than 256 levels is refused, not followed down the stack.
    EXPECT_FALSE(host::parse_json(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(host::parse_json(std::string(200, '[') + std::string(200, ']')));
}

TEST(JsonValue, QuotesTextsForRequests)
{
    EXPECT_EQ(host::json_quote("a\"b\\c\n\x01\xC3\xBC"), "\"a\\\"b\\\\c\\u000a\\u0001\xC3\xBC\"");
    // What is quoted reads back as it was.
    const std::string odd = "{x} \"y\" \\z \t\r\n \xE2\x82\xAC";
    EXPECT_EQ(host::parse_json(host::json_quote(odd))->text, odd);
}

} // namespace
