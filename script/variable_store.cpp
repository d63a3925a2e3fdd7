#include "script/variable_store.h"

#include "script/bounded_text.h"

#include <new>

namespace script {

Variable* VariableStore::find(std::string_view name)
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &*it->second;
}

const Variable* VariableStore::find(std::string_view name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &*it->second;
}

Variable* VariableStore::create(std::string_view name)
{
    try {
        m_list.push_back(Variable{std::string(name), 0, {}, 0});
        auto node = std::prev(m_list.end());
        m_index.emplace(std::string_view(node->name), node);
        return &*node;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Variable* VariableStore::find_or_create(std::string_view name)
{
    if (Variable* v = find(name)) return v;
    return create(name);
}

void VariableStore::remove(Variable* variable)
{
    auto it = m_index.find(variable->name);
    if (it == m_index.end()) return;
    auto node = it->second;
    m_index.erase(it);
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
