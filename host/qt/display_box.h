// The display box, class "Cashews25" (COPYRIGHTWNDPROC): a captioned pop-up that shows a
// text centred line by line and closes after its time, on a character key or on a left
// click. Its size comes from the box's width in characters and its lines.
#pragma once
#include "host/qt/display_font.h"
#include "host/qt/sure_timer.h"
#include "platform/dialogs.h"

#include <QStringList>
#include <QWidget>

namespace host::qt {

constexpr const char* DisplayBoxClass = "Cashews25";

class DisplayBoxWindow : public QWidget {
    Q_OBJECT
public:
    DisplayBoxWindow(const platform::DisplayBox& box, const DisplayFont& font);
    ~DisplayBoxWindow() override;

    // Starts the timer; false when it could not be started.
    bool start();
    int period_ms() const { return m_period_ms; }
    bool running() const { return m_timer.isActive(); }
    const QStringList& lines() const { return m_lines; }

signals:
    // The box has closed: by its time, a key or a click.
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finish();

    DisplayFont m_font;
    QStringList m_lines;
    SureTimer m_timer; // the box never closes before its time
    int m_period_ms;
    bool m_finished = false;
};

} // namespace host::qt
