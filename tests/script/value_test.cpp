/*
 * Covers conversion between the string and integer forms of a value, and the store that keeps
 * variables in order of creation. Conversions report failure through their return value. Assigning
 * a value to a variable replaces both its type and its text.
 */
#include "script/value.h"
#include "script/variable_store.h"

#include <gtest/gtest.h>

using namespace script;

TEST(Value, StringsConvertToIntegersOnlyWhenAllDigits)
{
    // Numbers too large for 32 bits wrap instead of failing: 4294967296 is 2^32 and gives 0,
    // 2147483648 is 2^31 and gives INT32_MIN. An empty string counts as 0, but a sign or a blank
    // makes the conversion fail.
    struct Case { const char* text; bool ok; std::int32_t value; } cases[] = {
        {"123", true, 123}, {"007", true, 7}, {"", true, 0}, {"-5", false, 0}, {" 1", false, 0},
        {"1 2", false, 0}, {"abc", false, 0}, {"4294967296", true, 0}, {"2147483648", true, INT32_MIN},
        {"99999999999", true, wrap(99999999999LL)},
    };
    for (const Case& c : cases) {
        Value v;
        v.set_string(c.text);
        std::int32_t n = 0;
        EXPECT_EQ(to_integer(v, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.value) << c.text;
        }
        EXPECT_EQ(v.flags, vflag::String) << "conversion leaves the flags";
    }
}

TEST(Value, IntegerToStringKeepsBothForms)
{
    Value v;
    v.set_integer(-45);
    ASSERT_TRUE(to_string(v));
    EXPECT_EQ(v.text, "-45");
    EXPECT_EQ(v.flags, vflag::Both);
    Value none;
    // With neither form present, both conversions have to refuse.
    none.flags = 0;
    std::int32_t n;
    EXPECT_FALSE(to_string(none));
    EXPECT_FALSE(to_integer(none, n));
}

TEST(VariableStore, KeepsCreationOrderThroughRemovalAndFindsByExactName)
{
    VariableStore store;
    for (const std::string& name : {std::string("a"), std::string("B"), std::string("b"), std::string(30, 'z')})
        store.create(name);
    EXPECT_NE(store.find(std::string(30, 'z')), nullptr);
    EXPECT_EQ(store.find("A"), nullptr);
    // A name that is removed and created again goes to the end, not back to its old place.
    store.remove(store.find("B"));
    store.create("B");
    std::vector<std::string> names;
    for (const Variable& v : store) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", std::string(30, 'z'), "B"}));
}

TEST(VariableStore, AssignReplacesTypeAndString)
{
    VariableStore store;
    Variable& v = *store.create("x");
    Value s;
    s.set_string("abc");
    assign(v, s);
    EXPECT_EQ(text_of(&v).value(), "abc");
    Value n;
    n.set_integer(5);
    assign(v, n);
    EXPECT_EQ(v.type, vflag::Integer);
    EXPECT_TRUE(v.text.empty());
    EXPECT_EQ(text_of(&v).value(), "5");
    // The variable y has no value, so it has no text either. The reference v is used again below,
    // so creating y must not move x.
    EXPECT_FALSE(text_of(store.create("y")).has_value());
    Value longer;
    longer.set_string(std::string(300, 'q'));
    assign(v, longer);
    // Of the 300 characters assigned, 256 come back.
    EXPECT_EQ(text_of(&v)->size(), 256u);
}
