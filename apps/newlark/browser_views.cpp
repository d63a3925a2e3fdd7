/*
 * Connects the browser models to Qt widgets: paint, mouse, wheel, scroll bar and size events go to
 * a model, and the rectangles it marks as invalid come back as widget updates. After a mouse event
 * the view first takes the invalidations and then calls the context's after_input, so the owner
 * reacts to a model that is already up to date. Models and context are held by reference and must
 * outlive the views. The file list view also keeps a scroll bar that mirrors the model's state,
 * with m_syncing set while the view itself changes it.
 */
#include "apps/newlark/browser_views.h"

#include "host/qt/qt_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace newlark {

namespace {

// Right and bottom of a browser::Rect lie one past the last pixel, so width and height are plain
// differences.
QRect to_qrect(const browser::Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// QRect::right() and bottom() name the last pixel inside, hence the + 1: a QRect at x 0 with width
// 10 has right() 9 and gives a right of 10.
browser::Rect to_rect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// The desktop scheme's window and window-text colours.
host::qt::QtCanvas canvas_for(QPainter& p, const QWidget& w, const ViewContext& context)
{
    // The palette is read at each paint, so changed colours show at the next one.
    return host::qt::QtCanvas(p, context.font, context.cell_width, w.palette().color(QPalette::Base),
                            w.palette().color(QPalette::Text));
}

void set_background(QWidget& w)
{
    // Qt fills the background with the Window role; copying Base into it makes that ground match
    // the one the canvas is given.
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    w.setPalette(pal);
    // Keys go to the main window, which applies them to the list.
    w.setFocusPolicy(Qt::NoFocus);
}

template <typename Model>
void repaint_invalid(QWidget& w, Model& model)
{
    // update() only queues a paint event and Qt merges the areas, so several rectangles from one
    // input cost one repaint.
    for (const browser::Rect& r : model.invalidations().take()) w.update(to_qrect(r));
}

} // namespace

// ---- drive bar and path line --------------------------------------------------------------

template <typename Model>
StripView<Model>::StripView(Model& model, const ViewContext& context, const char* name, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(context)
{
    setObjectName(QString::fromLatin1(name));
    set_background(*this);
}

template <typename Model> void StripView<Model>::take_invalidations() { repaint_invalid(*this, m_model); }

template <typename Model> void StripView<Model>::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    host::qt::QtCanvas canvas = canvas_for(p, *this, m_context);
    // The whole strip is drawn each time; Qt clips the output to the area that needs it.
    m_model.paint(canvas);
}

template <typename Model> void StripView<Model>::forward(browser::MouseEvent event, QMouseEvent* e)
{
    // The model goes first, since the event is what creates the invalidations taken next.
    // after_input is tested because calling an empty std::function throws.
    m_model.mouse(event, e->position().toPoint().x(), e->position().toPoint().y());
    take_invalidations();
    if (m_context.after_input) m_context.after_input();
}

template <typename Model> void StripView<Model>::mousePressEvent(QMouseEvent* e)
{
    // QWidget passes a double-click on to mousePressEvent() by default, so its second press also
    // arrives here as a LeftDown.
    if (e->button() == Qt::LeftButton) forward(browser::MouseEvent::LeftDown, e);
}
template <typename Model> void StripView<Model>::mouseMoveEvent(QMouseEvent* e)
{
    // For a move button() is empty; the buttons held down are in buttons().
    if (e->buttons() & Qt::LeftButton) forward(browser::MouseEvent::Move, e);
}
template <typename Model> void StripView<Model>::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) forward(browser::MouseEvent::LeftUp, e);
}

// The template's bodies are in this source and the header declares these instances extern, so a
// strip for another model needs its own line here to link.
template class StripView<browser::DriveBar>;
template class StripView<browser::PathLine>;

// ---- file list ----------------------------------------------------------------------------

FileListView::FileListView(browser::FileList& model, const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(context)
{
    setObjectName("BL-DIR");
    set_background(*this);
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setFocusPolicy(Qt::NoFocus);
    // Hidden until sync_scroll_bar() finds that the model wants it shown.
    m_bar->hide();
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int action) { scroll_action(action); });
    // The thumb let go: the list moves to where it was dropped (SB_THUMBPOSITION).
    connect(m_bar, &QScrollBar::sliderReleased, this, [this] {
        // The bar no longer counts as held when this signal comes, so the sync that follows may
        // set it to the position the model settled on.
        m_model.scroll(browser::ScrollCode::ThumbPosition, m_bar->sliderPosition());
        take_invalidations();
    });
}

// The size hint is there even while the bar is hidden, so a layout can ask for it beforehand.
int FileListView::scroll_bar_height() const { return m_bar->sizeHint().height(); }

void FileListView::take_invalidations()
{
    sync_scroll_bar();
    repaint_invalid(*this, m_model);
}

void FileListView::sync_scroll_bar()
{
    const browser::ScrollBarState& s = m_model.scroll_bar();
    m_syncing = true;
    const int h = scroll_bar_height();
    // The bar lies along the bottom edge, over the list's own area.
    m_bar->setGeometry(0, height() - h, width(), h);
    m_bar->setRange(0, s.maximum);
    // The page step stays at least 1 even if the model reports no columns.
    m_bar->setPageStep(std::max(1, m_model.columns()));
    // While the user drags the thumb it stays under the pointer; the list follows on release.
    if (!m_bar->isSliderDown()) m_bar->setValue(s.position);
    m_bar->setVisible(s.visible);
    m_syncing = false;
}

void FileListView::scroll_action(int action)
{
    if (m_syncing) return;
    using browser::ScrollCode;
    // Qt emits this signal before it carries the slider position over into the value. The sync at
    // the end is therefore queued: done at once, Qt's own step would overwrite the model's
    // position when the signal returns.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: m_model.scroll(ScrollCode::LineDown); break;
    case QAbstractSlider::SliderSingleStepSub: m_model.scroll(ScrollCode::LineUp); break;
    case QAbstractSlider::SliderPageStepAdd: m_model.scroll(ScrollCode::PageDown); break;
    case QAbstractSlider::SliderPageStepSub: m_model.scroll(ScrollCode::PageUp); break;
    case QAbstractSlider::SliderToMinimum: m_model.scroll(ScrollCode::Top); break;
    case QAbstractSlider::SliderToMaximum: m_model.scroll(ScrollCode::Bottom); break;
    case QAbstractSlider::SliderMove:
        // The thumb being dragged (SB_THUMBTRACK) leaves the list; a move that ends a drag
        // (SB_THUMBPOSITION) takes it there.
        m_model.scroll(m_bar->isSliderDown() ? ScrollCode::ThumbTrack : ScrollCode::ThumbPosition,
                       m_bar->sliderPosition());
        break;
    // Other actions leave the model alone, so no sync is queued.
    default: return;
    }
    // The model decides the position; the bar shows it.
    QMetaObject::invokeMethod(this, [this] { take_invalidations(); }, Qt::QueuedConnection);
}

void FileListView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    host::qt::QtCanvas canvas = canvas_for(p, *this, m_context);
    // Only the exposed rectangle is passed on, so the model knows which part is needed.
    m_model.paint(canvas, to_rect(e->rect()));
}

void FileListView::resizeEvent(QResizeEvent*)
{
    // The model must know the new size before the scroll bar is synced from it.
    m_model.resize(width(), height(), scroll_bar_height());
    take_invalidations();
}

void FileListView::forward(browser::MouseEvent event, QMouseEvent* e)
{
    const browser::ShiftKey shift =
        (e->modifiers() & Qt::ShiftModifier) ? browser::ShiftKey::Held : browser::ShiftKey::Released;
    m_model.mouse(event, e->position().toPoint().x(), e->position().toPoint().y(), shift);
    take_invalidations();
    if (m_context.after_input) m_context.after_input();
}

void FileListView::mousePressEvent(QMouseEvent* e)
{
    // button() names only the button that caused the event, so at most one of the two calls is
    // made.
    if (e->button() == Qt::LeftButton) forward(browser::MouseEvent::LeftDown, e);
    if (e->button() == Qt::RightButton) forward(browser::MouseEvent::RightDown, e);
}
void FileListView::mouseMoveEvent(QMouseEvent* e)
{
    // Moves with neither button held reach the model only while it has captured the mouse.
    if (e->buttons() & (Qt::LeftButton | Qt::RightButton) || m_model.captured())
        forward(browser::MouseEvent::Move, e);
}
void FileListView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) forward(browser::MouseEvent::LeftUp, e);
    if (e->button() == Qt::RightButton) forward(browser::MouseEvent::RightUp, e);
}
void FileListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends the second press of a double-click here in place of mousePressEvent(), so the model
    // gets no second LeftDown.
    if (e->button() == Qt::LeftButton) forward(browser::MouseEvent::LeftDoubleClick, e);
    if (e->button() == Qt::RightButton) forward(browser::MouseEvent::RightDoubleClick, e);
}

void FileListView::wheelEvent(QWheelEvent* e)
{
    // The vertical turn counts, or the horizontal one if there is none. Only its sign matters:
    // -120 and -240 both scroll by a single LineDown.
    const int steps = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    m_model.scroll(steps < 0 ? browser::ScrollCode::LineDown : browser::ScrollCode::LineUp);
    take_invalidations();
}

} // namespace newlark
