// In-memory implementations of the platform services, for tests and the headless runner.
#pragma once
#include "platform/memory_bl_dll.h"
#include "platform/memory_clipboard.h"
#include "platform/memory_desktop.h"
#include "platform/memory_dialogs.h"
#include "platform/memory_file_system.h"
#include "platform/memory_menu_source.h"
#include "platform/file_system_directory.h"
#include "platform/services.h"

#include <deque>
#include <map>

namespace platform {

// A queue of posted messages; each message is a handler run when it is dispatched.
class MemoryMessagePump : public MessagePump {
public:
    void post(std::function<void()> message)
    {
        m_queue.push_back(std::move(message));
        raise_waiting();
    }
    // When the peek hook runs: before every dispatch attempt, so that a test can post messages
    // as time passes; or only once something has raised the pump (a thread that watches where
    // the hook's messages come from).
    enum class Peek { Always, WhenRaised };
    // Runs before dispatch attempts, as `when` says.
    void on_peek(std::function<void()> hook, Peek when = Peek::Always)
    {
        m_on_peek = std::move(hook);
        m_peek = when;
        raise_waiting();
    }
    bool dispatch_one() override;
    void wait_message(int timeout_ms) override;

private:
    std::deque<std::function<void()>> m_queue;
    std::function<void()> m_on_peek;
    Peek m_peek = Peek::Always;
};

class MemoryClock : public Clock {
public:
    std::uint32_t tick_count() override { return m_ticks; }
    LocalTime local_time() override { return m_time; }
    void set_ticks(std::uint32_t ticks) { m_ticks = ticks; }
    void set_time(const LocalTime& time) { m_time = time; }

private:
    std::uint32_t m_ticks = 0;
    LocalTime m_time;
};

class MemoryEnvironment : public Environment {
public:
    void set(std::string name, std::string value) { m_vars[std::move(name)] = std::move(value); }
    std::optional<std::string> get(std::string_view name) const override;

private:
    std::map<std::string, std::string, std::less<>> m_vars;
};

// Sections and keys ignore letter case, as in the profile file.
class MemoryProfile : public Profile {
public:
    std::string get_string(std::string_view section, std::string_view key, std::string_view fallback) override;
    bool write_string(std::string_view section, std::string_view key, std::string_view value) override;
    void set_read_only(bool read_only) { m_read_only = read_only; }

private:
    std::map<std::string, std::string> m_values; // "SECTION\nKEY", upper-cased
    bool m_read_only = false;
};

class MemoryInput : public Input {
public:
    bool enable(bool on) override
    {
        bool was = m_on;
        m_on = on;
        return was;
    }
    bool enabled() const override { return m_on; }

private:
    bool m_on = true;
};

class MemoryFileReader : public FileReader {
public:
    void add(std::string name, std::string bytes) { m_files[std::move(name)] = std::move(bytes); }
    std::optional<std::string> read_file(std::string_view name) override;

private:
    std::map<std::string, std::string, std::less<>> m_files;
};

// All in-memory services in one bundle.
struct MemoryServices {
    MemoryDialogs dialogs;
    MemoryMessagePump pump;
    MemoryClock clock;
    MemoryEnvironment environment;
    MemoryProfile profile;
    MemoryInput input;
    MemoryFileReader files;
    MemoryMenuSource menu_source;
    MemoryFileSystem file_system;
    MemoryClipboard clipboard;
    MemoryBlDll dll{dialogs};
    FileSystemDirectory workdir{file_system};
    MemoryDesktop desktop;

    Services services()
    {
        return Services{dialogs, pump, clock, environment, profile, input, files, menu_source, file_system,
                        clipboard, dll, workdir, desktop};
    }
};

} // namespace platform
