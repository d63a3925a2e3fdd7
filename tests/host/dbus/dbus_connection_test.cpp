// The D-Bus client against a real bus (a private dbus-daemon): the unique name, calls between
// two connections of this test, errors and timeouts, signals by match rule, and what arrives
// while a call waits for its reply.
#include "host/dbus/dbus_connection.h"
#include "tests/support/private_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace host::dbus;

// The next method call that reaches c, past the signals the bus sends every new connection
// (NameAcquired).
std::optional<Message> next_call(Connection& c, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        c.wait(10);
        while (auto m = c.take())
            if (m->type == MessageType::MethodCall) return m;
    }
    return std::nullopt;
}

class OnBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_bus = new testing_support::PrivateBus(); }
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_bus->ready()) << "dbus-daemon did not start";
        std::string problem;
        a = Connection::open(s_bus->address(), problem);
        ASSERT_TRUE(a) << problem;
        b = Connection::open(s_bus->address(), problem);
        ASSERT_TRUE(b) << problem;
    }

    // Answers the next call b receives with one string, as a service would.
    void serve_one(const std::string& answer)
    {
        const auto in = next_call(*b, 3000);
        ASSERT_TRUE(in);
        Message r = method_return(*in);
        r.signature = "s";
        Writer w;
        w.string(answer + " to " + in->member);
        r.body = w.take();
        ASSERT_NE(b->send(std::move(r)), 0u);
    }

    static testing_support::PrivateBus* s_bus;
    std::unique_ptr<Connection> a, b;
};
testing_support::PrivateBus* OnBus::s_bus = nullptr;

Message call_to(const std::string& who, const char* member)
{
    Message m = method_call(who, "/org/baylark/Test", "org.baylark.Test", member);
    m.signature = "si";
    Writer w;
    w.string("arg");
    w.int32(12);
    m.body = w.take();
    return m;
}

TEST_F(OnBus, EachConnectionHasItsUniqueName)
{
    EXPECT_EQ(a->unique_name().substr(0, 1), ":");
    EXPECT_NE(a->unique_name(), b->unique_name());
    EXPECT_EQ(a->name_owner("org.freedesktop.DBus", 2000), std::optional<std::string>("org.freedesktop.DBus"));
    EXPECT_FALSE(a->name_owner("org.baylark.NobodyOwnsThis", 2000));
}

TEST_F(OnBus, ACallReachesThePeerAndItsReplyComesBack)
{
    // a sends without waiting; b takes the call and answers it; the reply waits for a.
    const std::uint32_t serial = a->send(call_to(b->unique_name(), "Hello"));
    ASSERT_NE(serial, 0u);
    const auto in = next_call(*b, 3000);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->sender, a->unique_name());
    EXPECT_EQ(in->member, "Hello");
    Reader r = in->reader();
    EXPECT_EQ(r.string(), "arg");
    EXPECT_EQ(r.int32(), 12);
    Message reply = method_return(*in);
    reply.signature = "s";
    Writer w;
    w.string("fine");
    reply.body = w.take();
    b->send(std::move(reply));
    // The reply, past the signals the bus sent a (which would end every wait at once).
    std::optional<Message> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!got && std::chrono::steady_clock::now() < deadline) {
        a->wait(10);
        while (a->take()) {
        }
        got = a->take_reply(serial);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, MessageType::MethodReturn);
    EXPECT_EQ(got->first_string(), "fine");
}

TEST_F(OnBus, ACallToNobodyGivesTheBussError)
{
    const auto r = a->call(call_to("org.baylark.NobodyOwnsThis", "X"), 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, MessageType::Error);
    EXPECT_EQ(r->error_name, "org.freedesktop.DBus.Error.ServiceUnknown");
    EXPECT_FALSE(a->call_ok(call_to("org.baylark.NobodyOwnsThis", "X"), 2000));
}

TEST_F(OnBus, ACallThatIsNeverAnsweredTimesOut)
{
    const auto r = a->call(call_to(b->unique_name(), "Silent"), 200);
    EXPECT_FALSE(r);
    // b still got it; its late reply is not taken for the next call's.
    const auto in = next_call(*b, 2000);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->member, "Silent");
    Message late = method_return(*in);
    late.signature = "s";
    Writer w;
    w.string("late");
    late.body = w.take();
    b->send(std::move(late));
    std::thread peer([&] { serve_one("answer"); });
    const auto next = a->call(call_to(b->unique_name(), "Next"), 3000);
    peer.join();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->first_string(), "answer to Next");
}

TEST_F(OnBus, SignalsArriveByMatchRuleAndWaitWhileACallIsAnswered)
{
    ASSERT_TRUE(a->add_match("type='signal',interface='org.baylark.Test'"));
    Message s;
    s.type = MessageType::Signal;
    s.path = "/org/baylark/Test";
    s.interface = "org.baylark.Test";
    s.member = "Changed";
    ASSERT_NE(b->send(s), 0u);
    // Then a call of a to b: the signal, sent before the reply, is kept for take().
    std::thread peer([&] { serve_one("answer"); });
    const auto r = a->call(call_to(b->unique_name(), "Ask"), 3000);
    peer.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first_string(), "answer to Ask");
    ASSERT_TRUE(a->wait(2000));
    std::optional<Message> in;
    while ((in = a->take()) && in->member != "Changed") {
    }
    ASSERT_TRUE(in);
    EXPECT_EQ(in->type, MessageType::Signal);
    EXPECT_EQ(in->sender, b->unique_name());
}

TEST_F(OnBus, ALargeMessageTravelsWhole)
{
    const std::string big(1 << 20, 'x');
    Message m = method_call(b->unique_name(), "/", "org.baylark.Test", "Big");
    m.signature = "s";
    Writer w;
    w.string(big);
    m.body = w.take();
    std::thread peer([&] {
        const auto in = next_call(*b, 3000);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->first_string().size(), big.size());
        b->send(method_return(*in));
    });
    const auto r = a->call(std::move(m), 5000);
    peer.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, MessageType::MethodReturn);
}

TEST(DbusOpen, FailsClearlyWithoutABus)
{
    std::string problem;
    EXPECT_FALSE(Connection::open("unix:path=/nonexistent/bus", problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(Connection::open("", problem));
}

} // namespace
