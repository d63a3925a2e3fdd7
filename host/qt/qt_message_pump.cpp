/*
 * Runs Qt events through the current thread's dispatcher: dispatch_one() handles what is ready
 * without waiting, and wait_message() blocks until something arrives or its timer fires.
 */
#include "host/qt/qt_message_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace hostqt {

namespace {
constexpr int MaxRounds = 64;
}

bool QtMessagePump::dispatch_one()
{
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) return false;
    QCoreApplication::sendPostedEvents();
    const bool any = dispatcher->processEvents(QEventLoop::AllEvents);
    // The 64th busy round in a row reports false although it found work, and the count starts
    // again.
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

} // namespace hostqt
