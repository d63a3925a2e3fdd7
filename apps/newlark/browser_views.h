// The browser's three child windows: the drive bar ("BL-DISK"), the path line ("BL-PATH") and
// the file list ("BL-DIR", with its horizontal scroll bar). Each only draws its model through
// the QPainter canvas and forwards mouse, scroll bar and size changes to it.
#pragma once
#include "browser/drive_bar.h"
#include "browser/file_list.h"
#include "browser/path_line.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QScrollBar;

namespace newlark {

// What all three share: the display font, and what the main window does after each input
// (post a refresh the model asked for, repaint the other children).
struct ViewContext {
    QFont font;
    int cell_width = 8; // the display font's advance, the unit of every column
    std::function<void()> after_input;
};

// The drive bar and the path line: a strip that draws its model and forwards the left
// button to it. Which strip it is shows in its object name.
template <typename Model>
class StripView : public QWidget {
public:
    StripView(Model& model, const ViewContext& context, const char* name, QWidget* parent);
    // Repaints what the model asked for.
    void take_invalidations();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void forward(browser::MouseEvent event, QMouseEvent* e);
    Model& m_model;
    const ViewContext& m_context;
};

using DriveBarView = StripView<browser::DriveBar>;
using PathLineView = StripView<browser::PathLine>;

extern template class StripView<browser::DriveBar>;
extern template class StripView<browser::PathLine>;

class FileListView : public QWidget {
    Q_OBJECT
public:
    FileListView(browser::FileList& model, const ViewContext& context, QWidget* parent);
    // The height the horizontal scroll bar takes from the client area while it is shown.
    int scroll_bar_height() const;
    // Repaints what the model asked for and shows the scroll bar as the model has it.
    void take_invalidations();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void forward(browser::MouseEvent event, QMouseEvent* e);
    void sync_scroll_bar();
    void scroll_action(int action);

    browser::FileList& m_model;
    const ViewContext& m_context;
    QScrollBar* m_bar = nullptr;
    bool m_syncing = false;
};

} // namespace newlark
