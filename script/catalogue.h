// The built-in functions a program offers, keyed by symbol id. The interpreter enters its own
// (strings, numbers, control); the program adds those of the layers above it and hands the
// whole catalogue to its interpreter. An id left without a function fails with 3046.
#pragma once
#include "script/dispatcher.h"
#include "script/symbol_table.h"

#include <array>
#include <cstddef>

namespace script {

struct CatalogueEntry {
    int id;
    Builtin fn;
};

class Catalogue {
public:
    template <std::size_t N>
    constexpr void add(const CatalogueEntry (&entries)[N])
    {
        for (const CatalogueEntry& e : entries)
            if (e.id >= 0 && e.id < SymbolCount) m_functions[static_cast<std::size_t>(e.id)] = e.fn;
    }

    // The function of a row id; nothing for ids without one.
    constexpr Builtin function(int id) const
    {
        if (id < 0 || id >= SymbolCount) return nullptr;
        return m_functions[static_cast<std::size_t>(id)];
    }

private:
    std::array<Builtin, SymbolCount> m_functions{};
};

// A catalogue of the interpreter's own functions.
Catalogue interpreter_functions();

} // namespace script
