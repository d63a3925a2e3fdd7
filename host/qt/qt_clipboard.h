// The desktop clipboard (the X11 CLIPBOARD selection) through QClipboard. The script's text
// is Latin-1 bytes; the desktop's is Unicode, offered to other programs as UTF-8.
#pragma once
#include "platform/clipboard.h"

class QClipboard;

namespace host::qt {

class QtClipboard : public platform::Clipboard {
public:
    // Needs the QGuiApplication; null takes the application's clipboard.
    explicit QtClipboard(QClipboard* clipboard = nullptr);

    // No other program can hold the desktop clipboard open; this one opens it once at a time.
    bool open() override;
    void close() override { m_open = false; }
    bool has_text() override;
    bool has_other_data() override;
    std::string text() override;
    void empty() override;
    void set_text(std::string text) override;

private:
    QClipboard* m_clipboard;
    bool m_open = false;
};

} // namespace host::qt
