#include "host/host_bl_dll.h"

#include "dll/bl_dll.h"
#include "platform/bl_dll_strings.h"

#include <algorithm>
#include <vector>

namespace host {

HostBlDll::HostBlDll(platform::Dialogs& dialogs, platform::WorkingDirectory& workdir) : m_workdir(workdir)
{
    dll::set_notice([&dialogs](std::string_view text, std::string_view caption) {
        dialogs.note_error({dll::msg::ExecutableNotFoundNumber, text, 0, platform::ErrorEffect::GoesOn});
        dialogs.message_box(platform::Owner::None, text, caption, platform::mb::Ok | platform::mb::SystemModal);
    });
}

HostBlDll::~HostBlDll()
{
    dll::set_notice(nullptr);
    if (m_main != 0) dll::unregister_window(m_main);
}

platform::WindowId HostBlDll::find_baylark_window(platform::WindowId skip) { return FINDBAYLARKWINDOW(skip); }

bool HostBlDll::dodarunrun(int show, std::string_view program, std::string_view parameters)
{
    dll::StartPlace place;
    // The program starts in the current drive's directory, which is also the last place a bare
    // name is searched.
    if (std::string dir = m_workdir.host_path(m_workdir.current()); !dir.empty() && dir[0] == '/')
        place.working_directory = std::move(dir);
    // A parameter word that is a path on a drive ("C:\DOCS\A.TXT", "C:A.TXT", "C:") reaches
    // the program as the host path it names; every other word passes unchanged.
    place.argument = [this](std::string_view word) {
        const bool drive_path = word.size() >= 2 && word[1] == ':' &&
                                ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
        if (!drive_path) return std::string(word);
        std::string host = m_workdir.host_path(word);
        return !host.empty() && host[0] == '/' ? host : std::string(word);
    };
    // A name beginning with "/" is a host absolute path, whatever the drive table holds.
    const std::string name = !program.empty() && program[0] == '/' ? std::string(program) : m_workdir.host_path(program);
    const std::vector<dll::Launch> before = m_on_started ? dll::launches() : std::vector<dll::Launch>();
    const bool started = dll::run_program(static_cast<std::uint16_t>(show), name, parameters, program, place) != 0;
    if (started && m_on_started) {
        const std::vector<dll::Launch> after = dll::launches();
        if (!after.empty() && (before.empty() || after.back().pid != before.back().pid))
            m_on_started(after.back().pid, after.back().show);
    }
    return started;
}

void HostBlDll::bring_win_forth(platform::WindowId window) { BRINGWINFORTH(window); }

bool HostBlDll::ignite_baylark(std::string_view parameters)
{
    // A NUL inside would end the text early and start NewLark with other parameters.
    if (parameters.find('\0') != std::string_view::npos) return false;
    // IGNITEBAYLARK's program, started as any other: in the current drive's directory, which
    // this process's own working directory does not follow.
    return dodarunrun(platform::show::Normal, "NEWLARK.EXE", parameters);
}

std::string HostBlDll::dirdllcopy_read(std::size_t size)
{
    if (size == 0) return {};
    std::vector<char> buf(size, '\0');
    DIRDLLCOPY(buf.data(), 1, static_cast<std::uint16_t>(std::min<std::size_t>(size, 0xFFFF)));
    return std::string(buf.data());
}

void HostBlDll::dirdllcopy_write(std::string_view text)
{
    std::string copy(text.substr(0, text.find('\0')));
    DIRDLLCOPY(copy.data(), 0, 0);
}

int HostBlDll::win3mode(bool set, int value) { return WIN3MODE(set ? 1 : 0, static_cast<std::uint16_t>(value)); }

std::optional<std::int32_t> HostBlDll::send_message(platform::WindowId window, const platform::ProgramMessage& m)
{
    const dll::SendResult r = dll::send_message(window, m.message, m.wparam, m.lparam);
    if (r.status != dll::SendStatus::Answered) return std::nullopt;
    return r.result;
}

bool HostBlDll::post_message(platform::WindowId window, const platform::ProgramMessage& m)
{
    return dll::post_message(window, m.message, m.wparam, m.lparam);
}

bool HostBlDll::register_main_window(std::string_view class_name, Handler handler)
{
    if (m_main != 0) return true;
    m_main = dll::register_window(class_name, [handler = std::move(handler)](const dll::Message& m) {
        return handler(platform::ProgramMessage{m.message, m.wparam, m.lparam});
    });
    return m_main != 0;
}

int HostBlDll::dispatch_incoming(int timeout_ms) { return dll::dispatch_incoming(timeout_ms); }

int HostBlDll::event_descriptor() const { return dll::event_descriptor(); }

} // namespace host
