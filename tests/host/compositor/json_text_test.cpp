// The JSON the compositor's window services write: what JSON.stringify produces is read whole, and anything
// else is refused rather than half read.
#include "host/compositor/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::compositor::Json;
using host::compositor::json_quote;
using host::compositor::parse_json;

TEST(CompositorJson, ReadsWhatTheScriptWrites)
{
    const auto j = parse_json(R"({"n":3,"ok":true,"windows":[["{a-b}","Tab\there \u00fc \ud83d\ude00","c",12,-4.5,null,false]]})");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->get("n")->integer(), 3);
    EXPECT_TRUE(j->get("ok")->truth());
    const Json& w = j->get("windows")->items.at(0);
    EXPECT_EQ(w.items[0].text, "{a-b}");
    EXPECT_EQ(w.items[1].text, "Tab\there \xC3\xBC \xF0\x9F\x98\x80");
    EXPECT_EQ(w.items[3].integer(), 12);
    EXPECT_EQ(w.items[4].integer(), -5); // rounded
    EXPECT_EQ(w.items[5].kind, Json::Kind::Null);
    EXPECT_FALSE(w.items[6].truth());
    EXPECT_EQ(j->get("missing"), nullptr);
    // Raw UTF-8 passes as it is; a lone surrogate stands for no character.
    EXPECT_EQ(parse_json("\"\xC3\xA9\"")->text, "\xC3\xA9");
    EXPECT_EQ(parse_json(R"("\ud800x")")->text, "\xEF\xBF\xBDx");
    EXPECT_EQ(parse_json("1e99999"), std::nullopt);
}

TEST(CompositorJson, RefusesWhatIsNotJson)
{
    const std::vector<std::string> bad = {
        "", "{", "[1,]", "{\"a\"}", "{\"a\":1,}", "[1 2]", "\"unclosed", "\"ctrl \x01\"", "\"bad \\q\"",
        "\"\\u12\"", "tru", "nul", "-", "1 2", "[1]x", std::string(40, '[') + std::string(40, ']'),
    };
    for (const std::string& b : bad) EXPECT_FALSE(parse_json(b)) << b;
}

TEST(CompositorJson, QuotesTextsForRequests)
{
    EXPECT_EQ(json_quote("a\"b\\c\n\x01\xC3\xBC"), "\"a\\\"b\\\\c\\u000a\\u0001\xC3\xBC\"");
    // What is quoted reads back as it was.
    const std::string odd = "{x} \"y\" \\z \t\r\n \xE2\x82\xAC";
    EXPECT_EQ(parse_json(json_quote(odd))->text, odd);
}

} // namespace
