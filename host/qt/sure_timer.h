// A one-shot timer that never fires before its time. Qt's usual timers may fire up to 5% early,
// to line up wake-ups, and a precise one keeps only to the millisecond: a box that stands for
// a time (the About box, the display box, the wait of "delay") must stand at least that long.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace host::qt {

class SureTimer : public QObject {
    Q_OBJECT
public:
    explicit SureTimer(QObject* parent = nullptr);

    // Starts (or starts again) for the given time; false when the timer could not be started.
    bool start(int milliseconds);
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The whole time has passed.
    void timeout();

private:
    void check();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_due_ns = 0; // the time to wait, from the start of m_clock
};

} // namespace host::qt
