// The D-Bus wire format: values written and read back, messages built byte for byte as the
// format lays them out, messages of the other byte order, and malformed bytes from a peer,
// which must be refused without reading past what there is.
#include "host/dbus/dbus_connection.h"
#include "host/dbus/dbus_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace host::dbus;

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

TEST(DbusMarshal, ValuesComeBackAsWritten)
{
    Writer w;
    w.byte(7);
    w.boolean(true);
    w.int32(-5);
    w.uint64(0x1122334455667788ull);
    w.string("héllo");
    w.object_path("/org/x");
    w.signature("a{sv}");
    w.float64(2.5);
    const std::size_t array = w.begin_array(8);
    for (int k = 0; k < 3; ++k) {
        w.begin_struct();
        w.int32(k);
        w.string(std::string(static_cast<std::size_t>(k), 'x'));
    }
    w.end_array(array);
    w.variant("i");
    w.int32(42);

    Reader r(w.bytes(), ByteOrder::Little);
    EXPECT_EQ(r.byte(), 7);
    EXPECT_TRUE(r.boolean());
    EXPECT_EQ(r.int32(), -5);
    EXPECT_EQ(r.uint64(), 0x1122334455667788ull);
    EXPECT_EQ(r.string(), "héllo");
    EXPECT_EQ(r.object_path(), "/org/x");
    EXPECT_EQ(r.signature(), "a{sv}");
    EXPECT_EQ(r.float64(), 2.5);
    const std::size_t end = r.begin_array(8);
    int seen = 0;
    while (r.more_elements(end)) {
        r.begin_struct();
        EXPECT_EQ(r.int32(), seen);
        EXPECT_EQ(r.string(), std::string(static_cast<std::size_t>(seen), 'x'));
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(r.signature(), "i");
    EXPECT_EQ(r.int32(), 42);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.at_end());
}

TEST(DbusMarshal, PaddingAndArrayLengthsFollowTheFormat)
{
    Writer w;
    w.byte(1);
    w.uint32(2); // three bytes of padding first
    const std::size_t a = w.begin_array(8);
    w.begin_struct();
    w.byte(9);
    w.end_array(a);
    // byte, pad to 4, u32, then the array: length (at 8), padding to 16, one byte of content.
    EXPECT_EQ(w.bytes(), bytes({1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9}));

    // An empty array of structures still pads to where its first element would be.
    Writer e;
    const std::size_t m = e.begin_array(8);
    e.end_array(m);
    e.byte(5);
    EXPECT_EQ(e.bytes(), bytes({0, 0, 0, 0, 0, 0, 0, 0, 5}));
    Reader r(e.bytes(), ByteOrder::Little);
    const std::size_t end = r.begin_array(8);
    EXPECT_FALSE(r.more_elements(end));
    EXPECT_EQ(r.byte(), 5);
    EXPECT_TRUE(r.ok());
}

TEST(DbusMarshal, SkipsAnyCompleteValue)
{
    Writer w;
    const std::size_t a = w.begin_array(8);
    w.begin_struct();
    w.string("k");
    w.variant("(ias)");
    w.begin_struct();
    w.int32(1);
    const std::size_t inner = w.begin_array(4);
    w.string("p");
    w.string("q");
    w.end_array(inner);
    w.end_array(a);
    w.uint32(77);
    Reader r(w.bytes(), ByteOrder::Little);
    r.skip("a{sv}");
    EXPECT_EQ(r.uint32(), 77u);
    EXPECT_TRUE(r.ok());
}

struct SignatureCase {
    const char* id;
    std::string signature;
    bool valid;
};

TEST(DbusMarshal, Signatures)
{
    const std::vector<SignatureCase> cases = {
        {"1.1", "", true},
        {"1.2", "sss", true},
        {"1.3", "a{sv}", true},
        {"1.4", "a(ssiiiiub)", true},
        {"1.5", "aa{s(ay)}", true},
        {"2.1", "a", false},         // an array of nothing
        {"2.2", "()", false},        // an empty structure
        {"2.3", "(i", false},        // unclosed
        {"2.4", "{sv}", false},      // a dict entry outside an array
        {"2.5", "a{vs}", false},     // a key that is not basic
        {"2.6", "a{sss}", false},    // two values
        {"2.7", "z", false},         // no such type
        {"3.1", std::string(32, 'a') + "i", true},
        {"3.2", std::string(33, 'a') + "i", false}, // arrays nested too deep
        {"3.3", std::string(33, '(') + "i" + std::string(33, ')'), false},
        {"3.4", std::string(256, 'i'), false}, // longer than 255
    };
    for (const SignatureCase& c : cases) EXPECT_EQ(valid_signature(c.signature), c.valid) << c.id;
}

TEST(DbusMarshal, ObjectPaths)
{
    for (const char* good : {"/", "/org", "/org/kde/KWin", "/a_1/B2"}) EXPECT_TRUE(valid_object_path(good)) << good;
    for (const char* bad : {"", "org", "/org/", "//", "/a//b", "/a-b", "/a.b"}) EXPECT_FALSE(valid_object_path(bad)) << bad;
}

// A method call as the format lays it out, built here by hand: the encoder must produce it.
TEST(DbusMessage, EncodesACallByteForByte)
{
    Message m = method_call("org.x", "/p", "", "M");
    m.serial = 3;
    m.signature = "u";
    Writer w;
    w.uint32(0x01020304);
    m.body = w.take();
    const auto out = encode(m);
    ASSERT_TRUE(out);
    const std::string expected =
        bytes({'l', 1, 0, 1, 4, 0, 0, 0, 3, 0, 0, 0, /* fields */ 55, 0, 0, 0}) +
        bytes({1, 1, 'o', 0, 2, 0, 0, 0, '/', 'p', 0, 0, 0, 0, 0, 0}) +                    // PATH
        bytes({3, 1, 's', 0, 1, 0, 0, 0, 'M', 0, 0, 0, 0, 0, 0, 0}) +                      // MEMBER
        bytes({6, 1, 's', 0, 5, 0, 0, 0, 'o', 'r', 'g', '.', 'x', 0, 0, 0}) +              // DESTINATION
        bytes({8, 1, 'g', 0, 1, 'u', 0}) + bytes({0}) +                                    // SIGNATURE, pad
        bytes({4, 3, 2, 1});
    EXPECT_EQ(*out, expected);
    const auto back = decode(*out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, "/p");
    EXPECT_EQ(back->member, "M");
    EXPECT_EQ(back->destination, "org.x");
    EXPECT_EQ(back->serial, 3u);
    Reader r = back->reader();
    EXPECT_EQ(r.uint32(), 0x01020304u);
}

// A signal from a big-endian peer: every number is read in its own byte order.
TEST(DbusMessage, ReadsTheOtherByteOrder)
{
    const std::string big =
        bytes({'B', 4, 0, 1, 0, 0, 0, 11, 0, 0, 0, 9, 0, 0, 0, 56}) +
        bytes({1, 1, 'o', 0, 0, 0, 0, 2, '/', 'p', 0, 0, 0, 0, 0, 0}) +
        bytes({2, 1, 's', 0, 0, 0, 0, 3, 'a', '.', 'b', 0, 0, 0, 0, 0}) +
        bytes({3, 1, 's', 0, 0, 0, 0, 1, 'S', 0, 0, 0, 0, 0, 0, 0}) +
        bytes({8, 1, 'g', 0, 2, 'u', 's', 0}) +
        bytes({0, 0, 1, 0, 0, 0, 0, 2, 'h', 'i', 0});
    const auto m = decode(big);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, MessageType::Signal);
    EXPECT_EQ(m->serial, 9u);
    EXPECT_EQ(m->interface, "a.b");
    Reader r = m->reader();
    EXPECT_EQ(r.uint32(), 256u);
    EXPECT_EQ(r.string(), "hi");
    EXPECT_TRUE(r.ok());
}

// Strings set on a message, whatever order the message was read in, travel as written.
TEST(DbusMessage, SetStringsGivesBodyAndSignature)
{
    Message m = method_call("org.x", "/p", "i.f", "M");
    m.order = ByteOrder::Big;
    m.body = "stale";
    m.signature = "u";
    m.set_strings({"one", "", "three"});
    m.serial = 1;
    const auto out = encode(m);
    ASSERT_TRUE(out);
    const auto back = decode(*out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->signature, "sss");
    Reader r = back->reader();
    EXPECT_EQ(r.string(), "one");
    EXPECT_EQ(r.string(), "");
    EXPECT_EQ(r.string(), "three");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.at_end());
}

TEST(DbusMessage, ReplyAndErrorCarryTheCallsSerial)
{
    Message call = method_call("d", "/", "i.f", "M");
    call.serial = 17;
    call.sender = ":1.4";
    Message ret = method_return(call);
    ret.serial = 1;
    Message err = error_reply(call, "org.x.Error.Nope", "no such window");
    err.serial = 2;
    for (const Message& m : {ret, err}) {
        const auto out = encode(m);
        ASSERT_TRUE(out);
        const auto back = decode(*out);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->reply_serial, 17u);
        EXPECT_EQ(back->destination, ":1.4");
    }
    EXPECT_EQ(decode(*encode(err))->first_string(), "no such window");
}

// Bytes a peer could send that are not a message: each is refused whole.
TEST(DbusMessage, RefusesMalformedMessages)
{
    Message good = method_call("org.x", "/p", "", "M");
    good.serial = 3;
    good.signature = "s";
    Writer w;
    w.string("abc");
    good.body = w.take();
    const std::string ok = *encode(good);
    ASSERT_TRUE(decode(ok));
    const std::size_t body_at = ok.size() - 8; // "abc" as a string: length, 3 bytes, NUL

    struct Bad {
        const char* id;
        std::string bytes;
    };
    auto with = [&](std::size_t at, char c) {
        std::string b = ok;
        b[at] = c;
        return b;
    };
    const std::vector<Bad> cases = {
        {"1.1 cut short", ok.substr(0, ok.size() - 1)},
        {"1.2 a byte too many", ok + '\0'},
        {"1.3 unknown byte order", with(0, 'x')},
        {"1.4 unknown protocol version", with(3, 2)},
        {"1.5 no such message type", with(1, 9)},
        {"1.6 serial 0", [&] { std::string b = ok; b[8] = 0; return b; }()},
        {"2.1 string length past the body", with(body_at, 100)},
        {"2.2 string without its NUL", with(ok.size() - 1, 'x')},
        {"2.3 NUL inside a string", with(body_at + 5, '\0')},
        {"2.4 path field that is not a path", with(24, '-')},
        {"2.5 padding that is not zero", with(27, 'x')},
        {"2.6 field array longer than the header", with(12, 120)},
        {"3.1 body without a signature", [&] {
             Message m = good;
             m.signature.clear();
             m.serial = 3;
             // encode refuses nothing here: the body is there, the signature is not
             return *encode(m);
         }()},
    };
    for (const Bad& c : cases) EXPECT_FALSE(decode(c.bytes)) << c.id;
}

TEST(DbusMessage, RefusesLengthsBeyondTheLimit)
{
    std::string huge = bytes({'l', 1, 0, 1, 0, 0, 0, 0x7F, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(message_length(huge));
    EXPECT_EQ(message_length(huge.substr(0, 10)), std::optional<std::size_t>(0)); // not yet known
}

TEST(DbusReader, MalformedValuesStopTheReader)
{
    {
        const std::string b = bytes({2, 0, 0, 0});
        Reader r(b, ByteOrder::Little);
        r.boolean();
        EXPECT_FALSE(r.ok()) << "a boolean other than 0 or 1";
    }
    {
        // an array whose element runs past the array's own length
        Writer w;
        const std::size_t a = w.begin_array(4);
        w.uint32(1);
        w.end_array(a);
        std::string b = w.take();
        b[0] = 2;
        Reader r(b, ByteOrder::Little);
        r.skip("au");
        EXPECT_FALSE(r.ok());
    }
    {
        // a variant whose signature holds two types
        Writer w;
        w.signature("ii");
        w.int32(1);
        w.int32(2);
        Reader r(w.bytes(), ByteOrder::Little);
        r.skip("v");
        EXPECT_FALSE(r.ok());
    }
    {
        // once failed, reads give nothing and do not move on
        Reader r(bytes({1}), ByteOrder::Little);
        EXPECT_EQ(r.uint32(), 0u);
        EXPECT_EQ(r.string(), "");
        EXPECT_FALSE(r.ok());
    }
}

TEST(DbusAddress, ParsesUnixAddresses)
{
    struct Case {
        const char* id;
        const char* text;
        std::vector<std::pair<std::string, bool>> want;
    };
    const std::vector<Case> cases = {
        {"1", "unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
        {"2", "unix:abstract=/tmp/dbus-x,guid=abc", {{"/tmp/dbus-x", true}}},
        {"3", "unix:path=/tmp/a%20b%2c", {{"/tmp/a b,", false}}},
        {"4", "tcp:host=x,port=1;unix:path=/s", {{"/s", false}}},
        {"5", "unix:path=/a;unix:path=/b", {{"/a", false}, {"/b", false}}},
        {"6", "unix:path=/a%2", {}},                  // a broken escape
        {"7", "unix:path=/a,abstract=/b", {}},        // both kinds at once
        {"8", "unix:guid=1", {}},                     // nothing to connect to
        {"9", "", {}},
    };
    for (const Case& c : cases) {
        const auto got = parse_addresses(c.text);
        ASSERT_EQ(got.size(), c.want.size()) << c.id;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].path, c.want[k].first) << c.id;
            EXPECT_EQ(got[k].abstract, c.want[k].second) << c.id;
        }
    }
}

} // namespace
