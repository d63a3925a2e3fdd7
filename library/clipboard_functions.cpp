/*
 * Reads, replaces or extends the clipboard text for scripts. The three script functions pass their
 * operation to one shared routine, which opens the clipboard, checks what it holds, does the work
 * and closes it. Failures are reported through last_error, and the result is then left unset here.
 */
#include "library/clipboard_functions.h"

#include "script/interpreter.h"

#include <new>

namespace library {
namespace {

enum class ClipOp { Get, Put, Append };

// One routine for the three functions; the clipboard is closed again on every path after it
// was opened.
void clipboard_call(script::Interpreter& in, script::Call& c, ClipOp op, std::string_view added)
{
    platform::Clipboard& clip = in.svc.clipboard;
    if (!clip.open()) {
        in.last_error = err::ClipboardOwned;
        return;
    }
    // Putting skips this test because it replaces whatever is there. Data that is not text stops
    // the other two and stays untouched, while on an empty clipboard getting yields the integer 0,
    // not an empty string.
    if (op != ClipOp::Put && !clip.has_text()) {
        if (clip.has_other_data()) {
            clip.close();
            in.last_error = err::ClipboardNoText;
            return;
        }
        if (op == ClipOp::Get) {
            clip.close();
            c.result.set_integer(0);
            return;
        }
        op = ClipOp::Put; // an empty clipboard: appending is putting
    }
    try {
        if (op == ClipOp::Get) {
            std::string text = clip.text();
            clip.close();
            c.result.set_string(std::string_view(text).substr(0, text.find('\0')));
            return;
        }
        std::string block = op == ClipOp::Append ? clip.text() : std::string();
        // Text ends at its first NUL, so "abc", NUL, "x" becomes "abc" and the addition follows
        // directly. Without a NUL nothing is cut.
        block.erase(std::min(block.find('\0'), block.size()));
        clip.empty();
        // A total of exactly 64000 still passes; 63990 plus 20 does not.
        if (block.size() + added.size() > ClipboardLimit) {
            clip.set_text(std::move(block)); // the old part goes back
            clip.close();
            in.last_error = err::ClipboardTooMuch;
            return;
        }
        block.append(added);
        clip.set_text(std::move(block));
        c.result.set_integer(0);
    } catch (const std::bad_alloc&) {
        in.last_error = op == ClipOp::Get ? err::NoStringMemory : err::ClipboardNoMemory;
    }
    clip.close();
}

} // namespace

void fn_clipget(script::Interpreter& in, script::Call& c) { clipboard_call(in, c, ClipOp::Get, {}); }

void fn_clipput(script::Interpreter& in, script::Call& c) { clipboard_call(in, c, ClipOp::Put, c.str(1)); }

void fn_clipappend(script::Interpreter& in, script::Call& c) { clipboard_call(in, c, ClipOp::Append, c.str(1)); }

} // namespace library
