/*
 * Runs the calling thread's Qt events in short rounds while a helper thread marks the end of each
 * time slice. dispatch_one() lowers the waiting flag and arms the helper, which raises it again
 * after SliceMs. The mutex guards m_armed and m_stop, which the two threads share.
 */
#include "host/qt/qt_message_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace host::qt {

namespace {
constexpr int MaxRounds = 64;
}

QtMessagePump::QtMessagePump() : m_slices([this] { time_slices(); }) {}

QtMessagePump::~QtMessagePump()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_slices.join();
}

void QtMessagePump::time_slices()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_armed || m_stop; });
        if (m_stop) return;
        // Cleared before the slice is timed, so an arming that comes meanwhile is kept and starts
        // another slice.
        m_armed = false;
        if (m_wake.wait_for(lock, std::chrono::milliseconds(SliceMs), [this] { return m_stop; })) return;
        raise_waiting();
    }
}

bool QtMessagePump::dispatch_one()
{
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) return false;
    lower_waiting();
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    m_wake.notify_one();
    QCoreApplication::sendPostedEvents();
    const bool any = dispatcher->processEvents(QEventLoop::AllEvents);
    // On the 64th busy round in a row the answer is false although events were handled, so a
    // caller looping on true gets control back.
    if (!any || ++m_rounds >= MaxRounds) {
        m_rounds = 0;
        return false;
    }
    return true;
}

void QtMessagePump::wait_message(int timeout_ms)
{
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) return;
    // The timer wakes the wait when nothing else arrives in time.
    QTimer wake;
    wake.setSingleShot(true);
    // A negative timeout counts as zero, not as an endless wait.
    wake.start(timeout_ms < 0 ? 0 : timeout_ms);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace host::qt
