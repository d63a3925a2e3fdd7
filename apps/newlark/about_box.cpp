/*
 * Draws the program's icon in code and shows a frameless, application-modal notice that a timer
 * ends. run() starts the timer and then enters the dialog's own event loop; the timer's callback
 * sets m_done and calls done(1). The key, click and close handlers consult m_timer_started and
 * m_done to decide whether a request may end the box. Places and sizes are given in dialog units,
 * which dx() and dy() turn into pixels from the widget's font.
 */
#include "apps/newlark/about_box.h"

#include "host/qt/screen_place.h"
#include "host/qt/text_codec.h"
#include "script/messages.h"
#include "shell/system_commands.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace newlark {

namespace {

// The makers' notice, three lines.
constexpr const char* NoticeLines[3] = {"Baylark menu shell and", "program launcher for the", "Linux desktop."};

QString shown(const std::string& s) { return host::qt::from_script(s); }

} // namespace

// The picture is laid out on a 32 by 32 grid that the painter scales, so the coordinates below are
// grid units: at size 48 the factor is 1.5 and the inset of 1 becomes 1.5 pixels.
QPixmap baylark_icon_pixmap(int size)
{
    QPixmap pm(size, size);
    // A new QPixmap has undefined pixels, which would show outside the rounded corners without
    // this fill.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // Sky and bay.
    p.setPen(QPen(QColor(0x20, 0x30, 0x50), 1));
    p.setBrush(QColor(0xA8, 0xD0, 0xF0));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xA0));
    QPainterPath bay;
    bay.moveTo(1.5, 22);
    bay.cubicTo(10, 19, 22, 25, 30.5, 21);
    bay.lineTo(30.5, 27);
    // The lower corners are curved so that the water stays within the rounded square.
    bay.quadTo(30.5, 30.5, 27, 30.5);
    bay.lineTo(5, 30.5);
    bay.quadTo(1.5, 30.5, 1.5, 27);
    bay.closeSubpath();
    p.drawPath(bay);
    // The lark: two wing strokes and a body.
    p.setPen(QPen(QColor(0x60, 0x38, 0x18), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath wings;
    wings.moveTo(6, 12);
    wings.quadTo(11, 7, 16, 13);
    wings.quadTo(21, 7, 26, 11);
    p.drawPath(wings);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x38, 0x18));
    p.drawEllipse(QPointF(16, 13.5), 2.2, 1.6);
    // The sun.
    p.setBrush(QColor(0xF8, 0xC8, 0x30));
    p.drawEllipse(QPointF(25, 6), 2.5, 2.5);
    return pm;
}

QIcon baylark_icon()
{
    QIcon icon;
    // Each size is drawn afresh, so edges are smoothed for that size and no bitmap is stretched.
    for (int s : {16, 24, 32, 48, 64}) icon.addPixmap(baylark_icon_pixmap(s));
    return icon;
}

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("NEWABOUT");
    // System-modal: nothing else of the program takes input while it stands.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(dx(240), dy(147));
    // Frameless: its own size is its frame's.
    const QRect screen = host::qt::screen_rect(owner);
    // centred() gets only the screen's size, so the screen's origin is added afterwards to reach
    // the right one of several screens.
    const platform::ScreenRect at = platform::centred(width(), height(), screen.width(), screen.height());
    move(screen.x() + at.x, screen.y() + at.y);
    host::qt::keep_inside(*this, host::qt::available_rect(owner), owner);
    connect(&m_timer, &host::qt::SureTimer::timeout, this, [this] {
        m_done = true;
        done(1);
    });
}

// Multiplying before the integer division keeps the fraction: at an average width of 7, dx(5) is
// 35 / 4 = 8.
int AboutBox::dx(int units) const { return units * fontMetrics().averageCharWidth() / 4; }
int AboutBox::dy(int units) const { return units * fontMetrics().height() / 8; }

int AboutBox::run()
{
    // The result is kept because the handlers go by it: if no timer runs, input must be able to
    // end exec().
    m_timer_started = m_timer.start(shell::AboutMilliseconds);
    return exec();
}

void AboutBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // The dialog frame and the black frame.
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    // A pen 2 wide straddles its path, so the inset of 1 keeps the whole frame inside the widget.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRect(dx(5), dy(5), dx(225), dy(130)));
    p.drawPixmap(dx(25), dy(15), baylark_icon_pixmap(32));
    p.setPen(palette().color(QPalette::WindowText));
    const int line = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(dx(15), dy(50), dx(50), line), Qt::AlignLeft | Qt::AlignTop, "Baylark");
    p.setFont(font());
    // Control 500: the version line.
    p.drawText(QRect(dx(15), dy(60), dx(110), line), Qt::AlignLeft | Qt::AlignTop,
               shown(msg::load(msg::WindowTitle)));
    for (int i = 0; i < 3; ++i)
        p.drawText(QRect(dx(65), dy(15 + 10 * i), dx(160), line), Qt::AlignLeft | Qt::AlignTop, NoticeLines[i]);
}

// While the timer runs, keys and clicks do nothing; without a timer they end the box.
void AboutBox::keyPressEvent(QKeyEvent*)
{
    if (!m_timer_started) done(1);
}
void AboutBox::mousePressEvent(QMouseEvent*)
{
    if (!m_timer_started) done(1);
}
void AboutBox::closeEvent(QCloseEvent* e)
{
    if (m_timer_started && !m_done) e->ignore();
}
void AboutBox::reject()
{
    if (!m_timer_started || m_done) QDialog::reject();
}

} // namespace newlark
