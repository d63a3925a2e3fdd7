// The message pump on Qt's event loop: between lines it dispatches once a time slice has
// passed since it last did, not before every line, and what arrives meanwhile still runs.
// The core headers come before Qt's, which defines "slots" as a keyword.
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "tests/support/bounded_run.h"

#include "host/qt/qt_message_pump.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Polls a condition for up to five seconds.
template <typename Condition>
bool eventually(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(QtMessagePump, ADispatchLowersTheQueryAndTheSliceRaisesItAgain)
{
    host::qt::QtMessagePump pump;
    EXPECT_TRUE(pump.may_be_waiting()) << "a new pump has not looked at Qt's queue yet";
    while (pump.dispatch_one()) {
    }
    EXPECT_FALSE(pump.may_be_waiting()) << "just dispatched: nothing to ask for a slice";
    EXPECT_TRUE(eventually([&] { return pump.may_be_waiting(); }));
    // Raised, it stays raised until the next dispatch: no timer runs while nobody asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * host::qt::QtMessagePump::SliceMs));
    EXPECT_TRUE(pump.may_be_waiting());
}

TEST(QtMessagePump, AnEventArrivingDuringALoopRunsBeforeALaterLine)
{
    platform::MemoryServices mem;
    host::qt::QtMessagePump pump;
    platform::Services svc{mem.dialogs,     pump,            mem.clock,     mem.environment, mem.profile,
                           mem.input,       mem.files,       mem.menu_source, mem.file_system, mem.clipboard,
                           mem.dll,         mem.workdir,     mem.desktop};
    script::Interpreter in{svc, library::catalogue()};
    // A loop that only the cancel request ends; the timer's event asks for it once the loop
    // has run a while. The watchdog would end a loop that never dispatched again.
    bool fired = false;
    QTimer::singleShot(100, [&] {
        fired = true;
        in.flags.cancel_request = true;
    });
    const bool finished = testing_support::run_bounded(in, "n = 0\r\nn = n + 1\r\n\x9f" "0007\r\n", std::chrono::seconds(10));
    EXPECT_FALSE(finished);
    EXPECT_TRUE(fired) << "the timer's event was dispatched between lines";
    EXPECT_EQ(script::variable_text(in, "LastError").value_or(""), "192");
    EXPECT_GT(std::stoi(script::variable_text(in, "n").value_or("0")), 1);
}

} // namespace
