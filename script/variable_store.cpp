#include "script/variable_store.h"

#include "script/bounded_text.h"

#include <new>

namespace script {

// The entry holding the name, or the free entry where it would go; the index is not empty.
std::size_t VariableStore::slot_of(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Entry& e = m_index[i];
        if (!e.variable || (e.hash == hash && e.variable->name == name)) return i;
    }
}

const Variable* VariableStore::find(std::string_view name) const
{
    if (m_index.empty()) return nullptr;
    return m_index[slot_of(name, hash_of(name))].variable;
}

// Doubles the index (16 entries at first) and files every variable again.
bool VariableStore::grow()
{
    try {
        std::vector<Entry> bigger(m_index.empty() ? 16 : m_index.size() * 2);
        const std::size_t mask = bigger.size() - 1;
        for (const Entry& e : m_index) {
            if (!e.variable) continue;
            std::size_t i = e.hash & mask;
            while (bigger[i].variable) i = (i + 1) & mask;
            bigger[i] = e;
        }
        m_index.swap(bigger);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Variable* VariableStore::create(std::string_view name, std::uint32_t hash)
{
    if ((m_list.size() + 1) * 2 > m_index.size() && !grow()) return nullptr;
    try {
        m_list.push_back(Variable{std::string(name), 0, {}, 0});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const auto node = std::prev(m_list.end());
    m_index[slot_of(name, hash)] = Entry{hash, &*node, node};
    return &*node;
}

void VariableStore::remove(Variable* variable)
{
    if (m_index.empty()) return;
    std::size_t i = slot_of(variable->name, hash_of(variable->name));
    if (m_index[i].variable != variable) return;
    const auto node = m_index[i].node;
    // Backward-shift deletion: later entries of the same probe run move up into the hole, so
    // every lookup still finds its name without tombstones.
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t j = (i + 1) & mask; m_index[j].variable; j = (j + 1) & mask) {
        const std::size_t home = m_index[j].hash & mask;
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        m_index[i] = m_index[j];
        i = j;
    }
    m_index[i] = Entry{};
    m_list.erase(node);
    ++m_removals;
}

std::optional<std::string> text_of(const Variable* variable)
{
    if (!variable || variable->type == 0) return std::nullopt;
    if (variable->type & vflag::String) return std::string(bounded(variable->text, LineCapacity));
    return decimal(variable->integer);
}

} // namespace script
