// The About box "NEWABOUT": centred on the screen, system-modal, it shows the program's icon,
// name, version and notice for exactly 3.5 seconds and cannot be closed earlier.
#pragma once
#include "host/qt/sure_timer.h"

#include <QDialog>
#include <QIcon>

namespace newlark {

// The program's icon ("DAICON"), drawn here: a lark over a bay.
QIcon baylark_icon();
QPixmap baylark_icon_pixmap(int size);

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // Centred on the screen that holds the owner, the main window.
    explicit AboutBox(QWidget* owner);
    // ABOUTPROC's WM_INITDIALOG: centre, control 500 set, timer 4 started.
    int run();
    bool timer_running() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    // Dialog units of the dialog font.
    int dx(int units) const;
    int dy(int units) const;

    host::qt::SureTimer m_timer; // never ends the box early
    bool m_timer_started = false;
    bool m_done = false;
};

} // namespace newlark
