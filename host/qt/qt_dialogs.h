// The user's side of the platform in Qt: message boxes, the script dialogs, the display box
// "Cashews25", the DEBUG dialog and the beep. Keyboard and mouse input is switched on while
// each of them waits for the user and put back as it was afterwards.
#pragma once
#include "host/qt/display_font.h"
#include "host/qt/list_dialog.h"
#include "platform/dialogs.h"
#include "platform/input.h"

#include <QPointer>

class QWidget;

namespace host::qt {

class DisplayBoxWindow;

class QtDialogs : public platform::Dialogs {
public:
    // Needs the QApplication. The main window owns the boxes that have an owner and picks
    // the screen they are placed on; it may be set later, or stay null.
    explicit QtDialogs(platform::Input& input, QWidget* main_window = nullptr);
    ~QtDialogs() override;

    void set_main_window(QWidget* main_window) { m_main = main_window; }
    const DisplayFont& font() const { return m_font; }
    // The display box still on screen (its wait may have been ended by a cancel request).
    DisplayBoxWindow* display_window() const;

    int message_box(platform::Owner owner, std::string_view text, std::string_view caption, unsigned style) override;
    platform::LineAnswer ask_line(std::string_view title, std::string_view prompt, std::string_view initial) override;
    platform::ListAnswer item_select(std::string_view title, const std::vector<std::string>& items) override;
    platform::ListAnswer text_box(std::string_view title, const std::vector<std::string>& lines) override;
    bool display_box(const platform::DisplayBox& box, const std::function<bool()>& cancel_requested) override;
    platform::DebugAnswer debug_step(const platform::DebugView& view, platform::DialogRect& rect) override;
    void beep() override;

private:
    QWidget* owner_window() const;
    platform::ListAnswer list_dialog(ListTemplate which, std::string_view title, const std::vector<std::string>& lines);

    platform::Input& m_input;
    QPointer<QWidget> m_main;
    DisplayFont m_font;
    QPointer<DisplayBoxWindow> m_display;
};

} // namespace host::qt
