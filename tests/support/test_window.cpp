// A small window for the desktop tests, native on Wayland (QT_QPA_PLATFORM=wayland) or an X
// client: a title, an application id (the class the compositor reports), a size, optionally
// fixed, and optionally a modal dialog that belongs to it.
//
//   test_window --title T [--app-id ID] [--size WxH] [--fixed] [--dialog TITLE] [--count N]
//
// With --count, N windows titled "T 1" to "T N" (for the benchmarks: many windows, one
// process). It runs until its last window is closed; a dialog's close ends only the dialog.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

int main(int argc, char** argv)
{
    std::string title = "Test window", app_id = "baylark-test-window", dialog;
    int width = 320, height = 200, count = 0;
    bool fixed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--title") title = value();
        else if (a == "--app-id") app_id = value();
        else if (a == "--size") std::sscanf(value().c_str(), "%dx%d", &width, &height);
        else if (a == "--fixed") fixed = true;
        else if (a == "--dialog") dialog = value();
        else if (a == "--count") count = std::atoi(value().c_str());
        else {
            std::fprintf(stderr, "test_window: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // The application id (the Wayland app_id, the X11 class) comes from the desktop file name.
    QApplication::setDesktopFileName(QString::fromStdString(app_id));
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QWidget>> more;
    for (int k = 1; k <= count; ++k) {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(QString::fromStdString(title + " " + std::to_string(k)));
        w->resize(width, height);
        w->show();
        more.push_back(std::move(w));
    }
    if (count > 0) return app.exec();
    QWidget window;
    window.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QString::fromStdString(title)));
    if (fixed) window.setFixedSize(width, height);
    else window.resize(width, height);
    window.show();
    QDialog* box = nullptr;
    if (!dialog.empty()) {
        // Shown once the main window is there, so that it has a parent to belong to.
        box = new QDialog(&window);
        box->setWindowTitle(QString::fromStdString(dialog));
        box->setModal(true);
        box->resize(200, 100);
        QTimer::singleShot(200, box, [box] { box->show(); });
    }
    return app.exec();
}
