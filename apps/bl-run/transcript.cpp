/*
 * Turns a record of a shown box or dialog into one line of text, and finds the source line an
 * error belongs to. transcript_line picks a layout by the record's kind and leaves the joining to
 * fields or list_line, which pass captions and texts through escape so that a line break inside
 * one cannot split the output line. No state is kept between calls. running_line yields the number
 * error_place_line takes as its line, and 0 means "no line" to both.
 */
#include "apps/bl-run/transcript.h"

#include "shell/menu_file.h"

#include <cstdint>

namespace bl_run {

using platform::ShownDialog;

namespace {

std::string buttons(unsigned style)
{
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
        // A space sets off the head and bars part the rest: BOX with "A" and "B" gives "BOX A |
        // B".
        line += first ? " " : " | ";
        line += escape(p);
        first = false;
    }
    return line;
}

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
        return fields("DISPLAY", {std::to_string(s.display.seconds), s.caption, s.text});
    case ShownDialog::Kind::Debug:
        return fields("DEBUG", {s.debug.last_statement, s.debug.value_line, s.debug.error_line, s.debug.next_statement}) +
               " -> " + s.answer;
    }
    return {};
}

std::string error_place_line(const ShownDialog& s, std::string_view file, int line)
{
    std::string out(file);
    if (line > 0) out += ":" + std::to_string(line);
    return out + ": " + std::to_string(s.error.code) + " " + escape(s.error.text);
}

int running_line(std::string_view block, std::size_t read_pos, std::string_view source)
{
    const auto at = reinterpret_cast<std::uintptr_t>(block.data());
    const auto base = reinterpret_cast<std::uintptr_t>(source.data());
    // Addresses are compared as integers, because ordering pointers into different buffers is not
    // defined by the language. A block starting exactly at the end of source still passes.
    if (source.empty() || at < base || at > base + source.size()) return 0;
    // The read position is just past the line's end: its last character decides the line.
    const std::size_t offset = static_cast<std::size_t>(at - base) + (read_pos > 0 ? read_pos - 1 : 0);
    // With a block 40 bytes into source and read_pos 11, the offset is 40 + 10 = 50; read_pos 0
    // gives 40.
    return shell::line_number_at(source, offset);
}

} // namespace bl_run
