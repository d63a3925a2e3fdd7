// BL-TREE's window on the desktop: class "BayTree", the system menu's stand-in "&-" with
// "&About Tree...", the "&Disks" menu, the client area that draws the tree model and hands
// it the keys and the mouse, and the vertical scroll bar.
#pragma once
#include "host/qt/display_font.h"
#include "platform/dialogs.h"
#include "tree/tree_window.h"

#include <QFont>
#include <QMainWindow>
#include <QWidget>

class QMenu;
class QScrollBar;

namespace bl_tree {

class TreeFrame;

// The client area: draws the model and forwards input to it.
class TreeClient : public QWidget {
    Q_OBJECT
public:
    explicit TreeClient(TreeFrame& frame);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TreeFrame& m_frame;
};

class TreeFrame : public QMainWindow, public tree::TreeWindowHost {
    Q_OBJECT
public:
    // The scan warnings are shown through dialogs, owned by this window.
    TreeFrame(platform::FileSystem& fs, platform::BlDll& dll, platform::Dialogs& dialogs);

    tree::TreeWindow& model() { return m_model; }
    TreeClient* client() const { return m_client; }
    QScrollBar* scroll_bar() const { return m_scroll; }
    QMenu* disks_menu() const { return m_disks; }
    QMenu* system_menu() const { return m_system; }
    const QFont& tree_font() const { return m_font.font; }
    const host::qt::DisplayFont& display_font() const { return m_font; }
    // The size the window starts with: 25/80 of the screen's width, 18/25 of its height.
    static QSize start_size(const QSize& screen);

    // The window's own side of the messages other programs send it.
    void restore_and_raise();

    void set_title(const std::string& title) override;
    void set_scroll_range(int maximum) override;
    void set_scroll_position(int position) override;
    void scroll_client(int dy) override;
    void invalidate(const tree::ClientRect& rect) override;
    void invalidate_all() override;
    void update_now() override;
    void busy(bool on) override;
    void warning(std::string_view text) override;
    void show_about() override;
    void beep() override;

    // Called by the client after each paint: the pending action runs once painting is over.
    void painted();

private:
    void build_menus();
    void scroll_action(int action);

    platform::Dialogs& m_dialogs;
    tree::TreeWindow m_model;
    host::qt::DisplayFont m_font;
    TreeClient* m_client = nullptr;
    QScrollBar* m_scroll = nullptr;
    QMenu* m_system = nullptr;
    QMenu* m_disks = nullptr;
    bool m_action_queued = false;
};

} // namespace bl_tree
