// Reads a statement once, by recursive descent over its tokens, and writes down its compiled
// form: every step running the statement takes, in the order the interpreter takes them.
// Each variable is met where the tokenizer reads its name, each operand and operator comes
// where the language evaluates it, and an error the reading alone decides (a character that
// starts no token, a misplaced operator, a missing parenthesis) becomes a step of its own
// at the very place the reading meets it, after everything that runs before it.
#pragma once
#include "script/form.h"

#include <cstddef>
#include <string_view>

namespace script {

// The byte that starts a jump line; the four bytes after it carry the new read position.
constexpr unsigned char JumpMarker = 0x9F;

// The read position a jump line takes from the four bytes after its marker: four bits of
// each, most significant first.
constexpr std::size_t jump_offset(const unsigned char (&bytes)[4])
{
    return (static_cast<std::size_t>(bytes[0] & 0x0Fu) << 12) | (static_cast<std::size_t>(bytes[1] & 0x0Fu) << 8) |
           (static_cast<std::size_t>(bytes[2] & 0x0Fu) << 4) | static_cast<std::size_t>(bytes[3] & 0x0Fu);
}

// The same for a jump line as it stands: bytes past the line count as 0.
std::size_t jump_offset(std::string_view line, std::size_t marker);

// The compiled form of the statement of a line from a position (the start, or after a ":"
// word): a jump line, a statement word or an expression statement. Creates no variable.
void compile(std::string_view line, std::size_t pos, Form& out);

} // namespace script
