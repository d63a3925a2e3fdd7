// Environment variables set (or unset) for the life of a test, and put back as they were.
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

// Both setters record a variable's earlier state before changing it, and the destructor writes the
// records back.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    // A copy would restore the same variables a second time, at its own end.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value)
    {
        save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name)
    {
        save(name);
        ::unsetenv(name.c_str());
    }

private:
    void save(const std::string& name)
    {
        // Only the first call records: after set("A", "1") and set("A", "2"), the value from
        // before both is kept.
        if (m_saved.count(name)) return;
        const char* value = std::getenv(name.c_str());
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    // An empty optional means the variable did not exist, unlike one set to empty text.
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace testing_support
