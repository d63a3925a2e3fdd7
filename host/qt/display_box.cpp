// Before any Qt header: the core names a member "slots", which Qt defines as a keyword.
#include "library/user_dialogs.h"

#include "host/qt/display_box.h"
#include "host/qt/text_codec.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace host::qt {

DisplayBoxWindow::DisplayBoxWindow(const platform::DisplayBox& box, const DisplayFont& font)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_font(font),
      m_period_ms(box.seconds * 1000)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(from_script(box.title));
    setFont(font.font);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // The window manager draws the border and caption around the client area, which is
    // the box's width in characters by its lines.
    const library::BoxMetrics metrics{font.cell.width, font.cell.height, 0, 0, 0};
    int width = 0, height = 0;
    library::display_box_pixels(box, metrics, width, height);
    setFixedSize(width, height);
    // Lines break at line feeds (after a carriage return or alone), as the box was sized.
    QString text = from_script(box.text);
    text.remove(QLatin1Char('\r'));
    m_lines = text.split(QLatin1Char('\n'));
    connect(&m_timer, &SureTimer::timeout, this, [this] { close(); });
}

DisplayBoxWindow::~DisplayBoxWindow() { finish(); }

bool DisplayBoxWindow::start()
{
    if (m_period_ms <= 0) return false;
    return m_timer.start(m_period_ms);
}

void DisplayBoxWindow::finish()
{
    if (m_finished) return;
    m_finished = true;
    m_timer.stop();
    emit closed();
}

void DisplayBoxWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font.font);
    p.setPen(palette().color(QPalette::Text));
    const int h = m_font.cell.height;
    int y = h; // one character height below the top
    for (const QString& line : m_lines) {
        p.drawText(QRect(0, y, width(), h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += h;
    }
}

void DisplayBoxWindow::keyPressEvent(QKeyEvent* event)
{
    // A character key closes the box; Shift, the arrows and the like do not.
    if (!event->text().isEmpty()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DisplayBoxWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DisplayBoxWindow::closeEvent(QCloseEvent* event)
{
    finish();
    event->accept();
}

} // namespace host::qt
