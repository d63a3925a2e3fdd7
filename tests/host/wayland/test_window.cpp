// A small window for the desktop tests, on whichever platform Qt is given (QT_QPA_PLATFORM=
// wayland draws it natively, xcb through XWayland):
//
//   baylark-test-window TITLE [--app-id ID] [--fixed WxH | --size WxH] [--dialog TITLE] [--keys FILE]
//                             [--count N]
//
// (The title comes first and without an option name: Qt's xcb platform takes -title for
// itself.)
// --fixed: a window of that size that cannot be resized; --size: its size, resizable (320x200
// without either); --count: N windows titled "TITLE 1" to "TITLE N" (the benchmarks' many
// windows in one process); --dialog: also a dialog belonging to
// the window (transient for it); --keys: the text of every key pressed in either is appended
// to FILE as it comes, and a "+" when the window becomes the active one, a "-" when it stops
// being it.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class KeyLog : public QObject {
public:
    explicit KeyLog(const QString& path) : m_file(path) { m_file.open(QIODevice::Append | QIODevice::Unbuffered); }
    bool eventFilter(QObject* object, QEvent* e) override
    {
        // Each key once: as its widget gets it (its window saw it before).
        if (!object->isWidgetType() || !m_file.isOpen()) return false;
        if (e->type() == QEvent::KeyPress) m_file.write(static_cast<QKeyEvent*>(e)->text().toUtf8());
        else if (e->type() == QEvent::WindowActivate) m_file.write("+");
        else if (e->type() == QEvent::WindowDeactivate) m_file.write("-");
        return false;
    }

private:
    QFile m_file;
};

QSize size_of(const QString& text)
{
    const QStringList parts = text.split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString title, app_id = "baylark-test-window", dialog_title, keys;
    QSize fixed, size(320, 200);
    int count = 0;
    const QStringList args = app.arguments();
    if (args.size() > 1) title = args[1];
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--app-id") app_id = args[i + 1];
        else if (args[i] == "--fixed") fixed = size_of(args[i + 1]);
        else if (args[i] == "--size") size = size_of(args[i + 1]);
        else if (args[i] == "--count") count = args[i + 1].toInt();
        else if (args[i] == "--dialog") dialog_title = args[i + 1];
        else if (args[i] == "--keys") keys = args[i + 1];
        else {
            std::fprintf(stderr, "baylark-test-window: unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (title.isEmpty()) {
        std::fprintf(stderr, "usage: baylark-test-window TITLE [--app-id ID] [--fixed WxH | --size WxH] [--dialog TITLE] "
                             "[--keys FILE] [--count N]\n");
        return 2;
    }
    QGuiApplication::setDesktopFileName(app_id); // the Wayland app id
    std::unique_ptr<KeyLog> log;
    if (!keys.isEmpty()) {
        log = std::make_unique<KeyLog>(keys);
        app.installEventFilter(log.get());
    }
    std::vector<std::unique_ptr<QWidget>> many;
    for (int k = 1; k <= count; ++k) {
        many.push_back(std::make_unique<QWidget>());
        many.back()->setWindowTitle(title + " " + QString::number(k));
        many.back()->resize(size);
        many.back()->show();
    }
    if (count > 0) return app.exec();
    QWidget window;
    window.setWindowTitle(title);
    if (fixed.isValid()) window.setFixedSize(fixed);
    else window.resize(size);
    window.show();
    QDialog dialog(&window);
    if (!dialog_title.isEmpty()) {
        dialog.setWindowTitle(dialog_title);
        dialog.resize(200, 100);
        dialog.show();
    }
    return app.exec();
}
