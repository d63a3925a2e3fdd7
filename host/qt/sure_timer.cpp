#include "host/qt/sure_timer.h"

namespace host::qt {

SureTimer::SureTimer(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SureTimer::check);
}

bool SureTimer::start(int milliseconds)
{
    if (milliseconds < 0) return false;
    m_due_ns = static_cast<qint64>(milliseconds) * 1000000;
    m_clock.start();
    m_timer.start(milliseconds);
    return m_timer.isActive();
}

void SureTimer::check()
{
    // Woken before the time: wait the rest, rounded up to the next millisecond.
    const qint64 left = m_due_ns - m_clock.nsecsElapsed();
    if (left > 0) {
        m_timer.start(static_cast<int>((left + 999999) / 1000000));
        return;
    }
    emit timeout();
}

} // namespace host::qt
