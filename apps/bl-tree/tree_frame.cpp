/*
 * Shows the tree model in a window and carries events and drawing between Qt and the model.
 * TreeClient turns paint, key, mouse, wheel and resize events into calls on the model, and the
 * model answers through TreeFrame's host methods, which set the scroll bar, mark areas for
 * painting or open a box. The model owns the scroll position; the bar is only set from it. When a
 * paint leaves an action pending, the frame queues it to the event loop and runs it there.
 */
#include "apps/bl-tree/tree_frame.h"

#include "apps/bl-tree/about_box.h"
#include "host/qt/cell_text.h"
#include "host/qt/display_font.h"
#include "host/qt/text_codec.h"
#include "tree/tree_strings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>

namespace bl_tree {

namespace {

// The system's default caption of a message box given none.
constexpr const char* DefaultCaption = "Error";

// The tree's canvas on a QPainter: the window font on its cells, the desktop's window colours.
class PainterCanvas : public tree::TreeCanvas {
public:
    // Holds the painter by reference, so a canvas must not outlive the paint that made it.
    PainterCanvas(QPainter& p, const host::qt::DisplayFont& font, QColor window, QColor text)
        : m_p(p), m_cells(font.font, font.cell.width), m_window(window), m_text(text)
    {
        m_p.setFont(font.font);
    }
    void text(int x, int y, std::string_view text, tree::TextColours colours) override
    {
        const bool swapped = colours == tree::TextColours::Swapped;
        // Text and background trade places for swapped text; the background is passed along too,
        // so a cell is filled as well as written.
        m_cells.draw(m_p, x, y, text, swapped ? m_window : m_text, swapped ? &m_text : &m_window);
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        // The end point is not drawn, as the platform's lines go.
        m_p.setPen(QPen(m_text, 0));
        // This must come before the shortening below, which would turn an empty line into one of
        // two points.
        if (x1 == x2 && y1 == y2) return;
        // The end moves one pixel back towards the start: from y 10 to 20 the line stops at 19,
        // from 20 to 10 it stops at 11.
        if (x1 == x2) m_p.drawLine(x1, y1, x2, y2 + (y2 > y1 ? -1 : 1));
        else if (y1 == y2) m_p.drawLine(x1, y1, x2 + (x2 > x1 ? -1 : 1), y2);
        else m_p.drawLine(x1, y1, x2, y2);
    }

private:
    QPainter& m_p;
    host::qt::CellText m_cells;
    QColor m_window;
    QColor m_text;
};

// Qt tells the main Return key from the keypad's Enter; the model sees one key. Keys without a
// meaning here still reach the model, as Other.
tree::Key key_of(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return tree::Key::Enter;
    case Qt::Key_PageUp: return tree::Key::PageUp;
    case Qt::Key_PageDown: return tree::Key::PageDown;
    case Qt::Key_End: return tree::Key::End;
    case Qt::Key_Home: return tree::Key::Home;
    case Qt::Key_Up: return tree::Key::Up;
    case Qt::Key_Down: return tree::Key::Down;
    default: return tree::Key::Other;
    }
}

// QRect's right and bottom are the last pixels inside, while ClientRect's edges lie just past
// them: left 0 and width 10 give right() 9 and an edge of 10.
tree::ClientRect client_rect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

} // namespace

TreeClient::TreeClient(TreeFrame& frame) : QWidget(&frame), m_frame(frame)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The automatic fill uses the Window colour, so it is set to Base, the background paintEvent
    // gives the canvas; otherwise the area around the text would differ from the text's own cells.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setFont(frame.tree_font());
}

void TreeClient::paintEvent(QPaintEvent* e)
{
    {
        // The inner block destroys the painter before painted() is told that the drawing is done.
        QPainter p(this);
        p.setClipRect(e->rect());
        PainterCanvas canvas(p, m_frame.display_font(), palette().color(QPalette::Base), palette().color(QPalette::Text));
        m_frame.model().paint(canvas, client_rect(e->rect()));
    }
    m_frame.painted();
}

void TreeClient::keyPressEvent(QKeyEvent* e)
{
    if (m_frame.isMinimized()) return;
    const tree::Shift shift = (e->modifiers() & Qt::ShiftModifier) ? tree::Shift::Held : tree::Shift::Released;
    m_frame.model().key_down(key_of(e->key()), shift);
}

void TreeClient::mousePressEvent(QMouseEvent* e)
{
    if (m_frame.isMinimized()) return;
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
    const QPoint at = e->position().toPoint();
    m_frame.model().button_down(at.x(), at.y(), e->button() == Qt::LeftButton ? tree::Button::Left : tree::Button::Right);
}

void TreeClient::wheelEvent(QWheelEvent* e)
{
    // Three lines a notch, as desktop lists scroll.
    const int notches = e->angleDelta().y() / 120;
    // An angle of 240 is two notches and sends LineUp six times; -120 sends LineDown three times.
    for (int i = 0; i < 3 * std::abs(notches); ++i)
        m_frame.model().vscroll(notches > 0 ? tree::ScrollCode::LineUp : tree::ScrollCode::LineDown);
}

void TreeClient::resizeEvent(QResizeEvent*) { m_frame.model().size(width(), height()); }

// Dividing first rounds down before the multiplication: a 1920 by 1080 screen gives 1920 / 80 * 25
// = 600 and 1080 / 25 * 18 = 43 * 18 = 774.
QSize TreeFrame::start_size(const QSize& screen) { return QSize(screen.width() / 80 * 25, screen.height() / 25 * 18); }

TreeFrame::TreeFrame(platform::FileSystem& fs, platform::BlDll& dll, platform::Dialogs& dialogs)
    : m_dialogs(dialogs), m_model(fs, dll, *this), m_font(host::qt::measure_display_font())
{
    setWindowTitle(tree::text::InitialTitle);
    setWindowIcon(QIcon(tree_icon(32)));
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The client's constructor reads the font from this frame, which works because m_font is set
    // before the constructor's body runs.
    m_client = new TreeClient(*this);
    m_scroll = new QScrollBar(Qt::Vertical, body);
    m_scroll->setSingleStep(1);
    m_scroll->setRange(0, 0);
    m_scroll->hide();
    row->addWidget(m_client, 1);
    row->addWidget(m_scroll);
    setCentralWidget(body);
    connect(m_scroll, &QScrollBar::actionTriggered, this, &TreeFrame::scroll_action);

    // Columns in the measured advance of the checked fixed-pitch font.
    const QFontMetrics fm(m_font.font);
    // The client and the bar must exist by now, since the host methods the model can call back use
    // both pointers. A font may report a negative leading; it counts as 0 so that lines are never
    // lower than the cell.
    m_model.create(m_font.cell.width, m_font.cell.height + std::max(0, fm.leading()));
    build_menus();
    m_client->setFocus();
}

void TreeFrame::build_menus()
{
    // The window manager owns the real system menu: its own item sits in the first menu,
    // whose mnemonic makes Alt+minus open it.
    m_system = menuBar()->addMenu("&-");
    QAction* about = m_system->addAction(tree::text::AboutItem);
    connect(about, &QAction::triggered, this, [this] { m_model.system_command(tree::command::About); });

    m_disks = menuBar()->addMenu(tree::text::DisksMenu);
    for (const tree::DiskMenuEntry& e : m_model.disk_menu()) {
        if (e.separator) {
            m_disks->addSeparator();
            continue;
        }
        QAction* a = m_disks->addAction(host::qt::from_script(e.text));
        // The number is copied for the handler, because e is gone by the time the item is chosen.
        const int id = e.command;
        connect(a, &QAction::triggered, this, [this, id] { m_model.menu_command(id); });
    }
}

// Qt emits actionTriggered after adjusting the slider position but before making it the bar's
// value. That lets the model decide the move first and the last line replace the position with the
// model's own.
void TreeFrame::scroll_action(int action)
{
    using tree::ScrollCode;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: m_model.vscroll(ScrollCode::LineUp); break;
    case QAbstractSlider::SliderSingleStepAdd: m_model.vscroll(ScrollCode::LineDown); break;
    case QAbstractSlider::SliderPageStepSub: m_model.vscroll(ScrollCode::PageUp); break;
    case QAbstractSlider::SliderPageStepAdd: m_model.vscroll(ScrollCode::PageDown); break;
    case QAbstractSlider::SliderToMinimum: m_model.vscroll(ScrollCode::Top); break;
    case QAbstractSlider::SliderToMaximum: m_model.vscroll(ScrollCode::Bottom); break;
    case QAbstractSlider::SliderMove: m_model.vscroll(ScrollCode::ThumbTrack, m_scroll->sliderPosition()); break;
    default: break;
    }
    // The bar shows where the model is, whatever the bar itself would have done.
    m_scroll->setSliderPosition(m_model.top_line());
}

void TreeFrame::restore_and_raise()
{
    // showNormal would also undo a maximized state, so it is called only for a minimized window.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TreeFrame::set_title(const std::string& title) { setWindowTitle(host::qt::from_script(title)); }

void TreeFrame::set_scroll_range(int maximum)
{
    // The change comes from the model, so the bar takes it without emitting signals of its own.
    const QSignalBlocker block(m_scroll);
    m_scroll->setRange(0, maximum);
    // The step stays at least 1 even when the model reports no visible line.
    m_scroll->setPageStep(std::max(1, m_model.visible_lines()));
    // A range of nothing hides the bar, as the platform's scroll bars do.
    m_scroll->setVisible(maximum > 0);
}

void TreeFrame::set_scroll_position(int position)
{
    const QSignalBlocker block(m_scroll);
    m_scroll->setValue(position);
}

// Qt shifts the pixels already drawn, down for a positive dy, and marks the uncovered strip for
// painting.
void TreeFrame::scroll_client(int dy) { m_client->scroll(0, dy); }

void TreeFrame::invalidate(const tree::ClientRect& r)
{
    // Right and bottom lie just past the area, so plain differences give its size, the reverse of
    // client_rect.
    m_client->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void TreeFrame::invalidate_all() { m_client->update(); }

// Qt paints what is marked before it handles the next input.
void TreeFrame::update_now() {}

void TreeFrame::busy(bool on)
{
    // Qt keeps override cursors on a stack, so each busy(true) needs its own busy(false) or the
    // wait cursor stays.
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void TreeFrame::warning(std::string_view text)
{
    m_dialogs.message_box(platform::Owner::MainWindow, text, DefaultCaption, platform::mb::Ok | platform::mb::IconExclamation);
}

void TreeFrame::show_about()
{
    AboutBox box(this);
    // exec runs its own event loop and returns once the box is closed, so the box can live on the
    // stack.
    box.exec();
}

void TreeFrame::beep() { m_dialogs.beep(); }

void TreeFrame::painted()
{
    // Further paints may come before the queued call runs; the flag keeps them from queueing the
    // same action again.
    if (m_model.pending_action() == tree::Action::None || m_action_queued) return;
    // Not inside the paint: handing over waits for NewLark, and starting it may show a box.
    m_action_queued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the action runs, so that a paint during it, for instance while it shows a
        // box, can queue the next one.
        m_action_queued = false;
        m_model.after_paint();
    }, Qt::QueuedConnection);
}

} // namespace bl_tree
