// The script functions that talk to the user: message boxes, the timed display box,
// "delay", the input line, the text-file viewer and the pick-list.
#pragma once
#include "platform/dialogs.h"
#include "script/dispatcher.h"

#include <string>
#include <vector>

namespace library {

using script::Call;
using script::Interpreter;

void fn_display(Interpreter& in, Call& c);
void fn_delay(Interpreter& in, Call& c);
void fn_message(Interpreter& in, Call& c);
void fn_pause(Interpreter& in, Call& c);
void fn_askyesno(Interpreter& in, Call& c);
void fn_askline(Interpreter& in, Call& c);
void fn_textbox(Interpreter& in, Call& c);
void fn_itemselect(Interpreter& in, Call& c);

// The display box for a title and text: size in characters and time, as the box is made.
platform::DisplayBox make_display_box(int seconds, std::string_view title, std::string_view text, bool visible);

// The box's window size in pixels for the display's font and frame metrics.
struct BoxMetrics {
    int char_width = 8, char_height = 16, border_width = 1, border_height = 1, caption_height = 18;
};
void display_box_pixels(const platform::DisplayBox& box, const BoxMetrics& m, int& width, int& height);

// The items of an "itemselect" list.
std::vector<std::string> split_items(std::string_view list, std::string_view delimiter);

// The lines "textbox" shows for a file's bytes.
std::vector<std::string> split_text_lines(std::string_view bytes);

} // namespace library
