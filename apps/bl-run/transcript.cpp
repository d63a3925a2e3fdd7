/*
 * Makes one transcript line from one shown dialog: a head word for its kind, the escaped fields
 * parted by " | ", and, except for Display, " -> " with the answer. transcript_line picks the
 * layout by kind and leaves the joining to the helpers.
 */
#include "apps/bl-run/transcript.h"

namespace blrun {

using platform::ShownDialog;

namespace {

std::string buttons(unsigned style)
{
    // The mask drops the other style bits, such as the icon, before the comparison.
    switch (style & platform::mb::ButtonMask) {
    case platform::mb::OkCancel: return "OKCANCEL";
    case platform::mb::YesNoCancel: return "YESNOCANCEL";
    default: return "OK";
    }
}

std::string fields(std::string_view head, std::initializer_list<std::string_view> parts)
{
    std::string line(head);
    bool first = true;
    for (std::string_view p : parts) {
        line += first ? " " : " | ";
        line += escape(p);
        first = false;
    }
    return line;
}

// The number of items varies, so the line is built here rather than by fields(), whose parts are
// listed at the call.
std::string list_line(std::string_view head, const ShownDialog& s)
{
    std::string line = std::string(head) + " " + escape(s.caption);
    for (const std::string& item : s.items) line += " | " + escape(item);
    return line + " -> " + s.answer;
}

} // namespace

std::string transcript_line(const ShownDialog& s)
{
    switch (s.kind) {
    case ShownDialog::Kind::Box:
        return fields("BOX", {s.caption, s.text}) + " | " + buttons(s.style) + " -> " + s.answer;
    case ShownDialog::Kind::AskLine:
        return fields("ASKLINE", {s.caption, s.text, s.initial}) + " -> " + s.answer;
    case ShownDialog::Kind::ItemSelect: return list_line("ITEMSELECT", s);
    case ShownDialog::Kind::TextBox: return list_line("TEXTBOX", s);
    case ShownDialog::Kind::Display:
        // The temporary from to_string lives until the full expression ends, so the view of it
        // stays valid during the call.
        return fields("DISPLAY", {std::to_string(s.display.seconds), s.caption, s.text});
    case ShownDialog::Kind::Debug:
        return fields("DEBUG", {s.debug.last_statement, s.debug.value_line, s.debug.error_line, s.debug.next_statement}) +
               " -> " + s.answer;
    }
    return {};
}

} // namespace blrun
