// The named script variables, in order of creation, alive for as long as the program runs.
#pragma once
#include "script/value.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Variable {
    std::string name;
    std::int32_t integer = 0;
    std::string text;
    std::uint16_t type = 0; // 0 undefined, else the flags of the Value last stored
};

// Store order is creation order and shows in every listing; lookups go through a hash index
// so that a line costs the same with ten variables or ten thousand.
class VariableStore {
public:
    VariableStore() = default;
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    // The hash the index files a name under; the tokenizer works it out as it reads the name.
    static constexpr std::uint32_t HashStart = 2166136261u;
    static constexpr std::uint32_t hash_step(std::uint32_t h, char c)
    {
        return (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // The last step folds the well-mixed high bits into the low ones the index uses.
    static constexpr std::uint32_t hash_end(std::uint32_t h) { return h ^ (h >> 16); }
    static constexpr std::uint32_t hash_of(std::string_view name)
    {
        std::uint32_t h = HashStart;
        for (char c : name) h = hash_step(h, c);
        return hash_end(h);
    }

    Variable* find(std::string_view name) { return find(name, hash_of(name)); }
    const Variable* find(std::string_view name) const;
    Variable* find(std::string_view name, std::uint32_t hash)
    {
        if (m_index.empty()) return nullptr;
        const std::size_t mask = m_index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Entry& e = m_index[i];
            if (!e.variable) return nullptr;
            if (e.hash == hash && same_name(e.variable->name, name)) return e.variable;
        }
    }
    // Appends an undefined variable; nothing when it cannot be stored.
    Variable* create(std::string_view name) { return create(name, hash_of(name)); }
    Variable* create(std::string_view name, std::uint32_t hash);
    Variable* find_or_create(std::string_view name) { return find_or_create(name, hash_of(name)); }
    Variable* find_or_create(std::string_view name, std::uint32_t hash)
    {
        if (Variable* v = find(name, hash)) return v;
        return create(name, hash);
    }
    void remove(Variable* variable);

    // Counts removals, so a holder of a Variable* knows whether it may still point at a node.
    std::uint64_t removals() const { return m_removals; }

    bool empty() const { return m_list.empty(); }
    std::size_t size() const { return m_list.size(); }
    auto begin() const { return m_list.cbegin(); }
    auto end() const { return m_list.cend(); }

private:
    // The index: open addressing with linear probing over a power-of-two table at most half
    // full, each entry a name's hash and its variable (a list node, which never moves).
    struct Entry {
        std::uint32_t hash = 0;
        Variable* variable = nullptr; // none: a free entry
        std::list<Variable>::iterator node{};
    };
    std::size_t slot_of(std::string_view name, std::uint32_t hash) const;
    // Names are short: compared byte by byte without a library call.
    static bool same_name(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    bool grow();

    std::list<Variable> m_list;
    std::vector<Entry> m_index;
    std::uint64_t m_removals = 0;
};

// Copies a Value into a variable: integer, flags as the type, and the string when it has one.
inline void assign(Variable& variable, const Value& value)
{
    variable.integer = value.integer;
    variable.type = value.flags;
    if (value.has_string())
        variable.text = value.text;
    else
        variable.text.clear();
}

// Copies a defined variable into a Value.
inline void read(const Variable& variable, Value& value)
{
    value.integer = variable.integer;
    value.flags = variable.type;
    if (variable.type & vflag::String)
        value.text = variable.text;
    else
        value.text.clear();
}

// The text %name% gives: the string for a string variable, else the decimal integer; cut to
// 256 characters. Nothing for a missing or undefined variable.
std::optional<std::string> text_of(const Variable* variable);

} // namespace script
