// A plain stand-in for the desktop dialogs until the full Qt dialogs are wired in: standard
// Qt message boxes and input dialogs answering exactly what the interface asks.
#pragma once
#include "platform/dialogs.h"

class QWidget;

namespace newlark {

class StandInDialogs : public platform::Dialogs {
public:
    void set_main_window(QWidget* w) { m_main = w; }

    int message_box(platform::Owner owner, std::string_view text, std::string_view caption, unsigned style) override;
    platform::LineAnswer ask_line(std::string_view title, std::string_view prompt, std::string_view initial) override;
    platform::ListAnswer item_select(std::string_view title, const std::vector<std::string>& items) override;
    platform::ListAnswer text_box(std::string_view title, const std::vector<std::string>& lines) override;
    bool display_box(const platform::DisplayBox& box, const std::function<bool()>& cancel_requested) override;
    platform::DebugAnswer debug_step(const platform::DebugView& view, platform::DialogRect& rect) override;
    void beep() override;

private:
    QWidget* m_main = nullptr;
};

} // namespace newlark
