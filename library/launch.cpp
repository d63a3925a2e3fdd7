#include "library/launch.h"

#include "platform/dos_names.h"
#include "script/bounded_text.h"
#include "script/interpreter.h"
#include "script/error_report.h"
#include "script/messages.h"

#include <algorithm>

namespace library {
namespace {

constexpr std::size_t RunProgramLimit = 247; // characters of a "run" argument before ".EXE"
constexpr std::size_t AssociationMinimum = 6; // shorter entries are no association
constexpr std::string_view AssociationSection = "Extensions";

// "Cannot run selected file: " and the name, in a system-modal box owned by the main window.
void cannot_run(script::Interpreter& in, std::string_view name)
{
    const bool was_on = script::input_on_for_box(in);
    std::string text = msg::load(msg::CannotRunFile);
    script::bounded_append(text, name, script::LineCapacity);
    in.svc.dialogs.note_error({msg::CannotRunFile, text, 0, platform::ErrorEffect::GoesOn});
    in.svc.dialogs.message_box(platform::Owner::MainWindow, text, msg::ErrorBoxCaption,
                               platform::mb::Ok | platform::mb::SystemModal);
    in.svc.input.enable(was_on);
}

void enter_directory(script::Interpreter& in, std::string_view name)
{
    std::string path = in.svc.workdir.current();
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
    // A directory that cannot be entered changes nothing, without a message; the refresh
    // happens either way.
    in.svc.workdir.enter(path);
    if (const platform::WindowId main = in.svc.dll.main_window())
        in.svc.dll.send_message(main, {platform::wm::Refresh, 0, 0});
}

// A document's name with its drive and directory: "NOTES.TXT" in C:\DOCS is C:\DOCS\NOTES.TXT.
std::string document_path(script::Interpreter& in, std::string_view name)
{
    if (name.size() >= 2 && name[1] == ':') return std::string(name);
    std::string path = in.svc.workdir.current();
    const bool drive = path.size() >= 2 && path[1] == ':' && platform::upper_case(path[0]) >= 'A' &&
                       platform::upper_case(path[0]) <= 'Z';
    if (!drive) return std::string(name); // no drive to name it by
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return path.substr(0, 2) + std::string(name);
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
    return path;
}

// Opens a document through the association of its extension key.
void open_document(script::Interpreter& in, int show, std::string_view name, std::string_view key)
{
    const std::string entry(script::bounded(in.svc.profile.get_string(AssociationSection, key, ""), script::LineCapacity));
    if (entry.size() < AssociationMinimum) {
        cannot_run(in, name);
        return;
    }
    if (expand_association(entry, name).size() > script::LineCapacity) { // cutting it would start the wrong thing
        cannot_run(in, name);
        return;
    }
    // "^" names the document wherever it lies, with its drive and directory, so that the
    // started program gets the document's real host file (drive paths become host paths).
    const std::string command = expand_association(entry, document_path(in, name));
    std::size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) start = command.size();
    const std::size_t blank = command.find(' ', start);
    const std::string program = command.substr(start, blank - start);
    const std::string parameters = blank == std::string::npos ? std::string() : command.substr(blank + 1);
    // Host programs have no extension: a program named without one counts as a program. The
    // extension is read from the file name only, so dots in directory names do not count.
    const std::size_t file = program.find_last_of("/\\") == std::string::npos ? 0 : program.find_last_of("/\\") + 1;
    const std::size_t dot = program.find('.', file);
    const std::string extension = dot == std::string::npos ? std::string() : program.substr(program.rfind('.') + 1);
    if (!program.empty() && (dot == std::string::npos || is_program_type(extension))) {
        in.svc.dll.dodarunrun(show, program, parameters);
        return;
    }
    cannot_run(in, program);
}

void run_function(script::Interpreter& in, script::Call& c, int show)
{
    c.result.set_integer(0);
    const std::optional<std::string> program = run_program_text(c.str(1));
    if (!program) {
        cannot_run(in, c.str(1));
        return;
    }
    if (program->size() >= 5 && is_program_type(std::string_view(*program).substr(program->size() - 3)))
        in.svc.dll.dodarunrun(show, *program, c.str(2));
    else
        launch(in, show, *program, DirectoryFlag::Clear);
}

} // namespace

bool is_program_type(std::string_view extension)
{
    using platform::same_name;
    return same_name(extension, "EXE") || same_name(extension, "COM") || same_name(extension, "BAT") ||
           same_name(extension, "PIF");
}

std::string extension_key(std::string_view name)
{
    const std::size_t dot = name.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1, 4));
}

std::string expand_association(std::string_view templ, std::string_view name)
{
    // The name before the first dot of its last part: dots in directories do not count.
    const std::size_t last = name.find_last_of("\\/:");
    const std::size_t start = last == std::string_view::npos ? 0 : last + 1;
    const std::string_view root = name.substr(0, name.find('.', start));
    std::string out;
    for (char ch : templ) {
        if (ch == '^') out += root;
        else out += ch;
    }
    return out;
}

std::optional<std::string> run_program_text(std::string_view argument)
{
    // A longer text cannot be taken whole, and a cut one could name another program.
    if (argument.size() > RunProgramLimit) return std::nullopt;
    std::string out;
    bool dot = false, inserted = false;
    for (char ch : argument) {
        if (!inserted && (ch == ' ' || ch == '\t')) {
            if (!dot) out += ".EXE";
            inserted = true;
        }
        if (ch == '.') dot = true;
        out += ch;
    }
    if (!inserted && !dot) out += ".EXE";
    return out;
}

void launch(script::Interpreter& in, int show, std::string_view name, DirectoryFlag flag)
{
    if (name.empty()) {
        const bool was_on = script::input_on_for_box(in);
        script::error_box(in.svc.dialogs, platform::Owner::MainWindow, msg::NoFileSelected);
        in.svc.input.enable(was_on);
        return;
    }
    if (flag == DirectoryFlag::Set) {
        enter_directory(in, name);
        return;
    }
    const bool has_dot = name.find('.') != std::string_view::npos;
    const std::string key = extension_key(name);
    if (!has_dot || is_program_type(key)) {
        std::string program(name);
        if (!has_dot) program += ".EXE";
        if (program.size() >= script::LineCapacity) { // too long to be taken whole
            cannot_run(in, name);
            return;
        }
        in.svc.dll.dodarunrun(show, program, "");
        return;
    }
    open_document(in, show, name, key);
}

void fn_run(script::Interpreter& in, script::Call& c) { run_function(in, c, platform::show::Normal); }
void fn_runicon(script::Interpreter& in, script::Call& c) { run_function(in, c, platform::show::MinNoActive); }
void fn_runzoom(script::Interpreter& in, script::Call& c) { run_function(in, c, platform::show::Maximized); }
void fn_runhide(script::Interpreter& in, script::Call& c) { run_function(in, c, platform::show::Hide); }

} // namespace library
