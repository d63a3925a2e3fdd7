// The line runner's work space: compiled forms by their text, the lines of the last block that
// jumped, and for each run under way the frame its forms run on and its line buffers.
#pragma once
#include "script/form.h"
#include "script/substitution.h"
#include "script/value.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace script {

// A hash of a statement's text, eight bytes at a time.
inline std::uint64_t text_hash(std::string_view text)
{
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15u;
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = K ^ n;
    auto mix = [&](std::uint64_t w) {
        h = (h ^ w) * K;
        h ^= h >> 29;
    };
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
        p += 8;
        n -= 8;
    }
    if (n != 0) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        mix(w);
    }
    return h ^ (h >> 32);
}

// Compiled forms by the text of their statement, so that a statement seen before is not read
// again: a menu item runs the same lines each time it is chosen. A form is kept for a text met
// a second time, so that a script of lines that each run once keeps nothing. Nothing is let go
// while a run may still use it; a full cache keeps no more forms, and the line runner empties
// it before a run begins.
class FormCache {
public:
    static constexpr std::size_t Capacity = 4096;

    // Whether a text of this hash was met before; notes it when not. Texts whose hashes fall
    // on the same place take turns, so that one may be taken for new again.
    bool met_before(std::uint64_t hash)
    {
        if (m_seen.empty()) m_seen.assign(Capacity, 0); // a program that runs nothing needs none
        std::uint64_t& seen = m_seen[hash & (m_seen.size() - 1)];
        if (seen == hash) return true;
        seen = hash;
        return false;
    }

    Form* find(std::string_view text, std::uint64_t hash) const
    {
        if (m_index.empty()) return nullptr;
        const std::size_t mask = m_index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t k = m_index[i];
            if (k == 0) return nullptr;
            Entry& e = *m_entries[k - 1];
            if (e.hash == hash && std::string_view(e.text) == text) return &e.form;
        }
    }

    // Keeps a form for a text not yet held; nothing when the cache is full.
    Form* keep(std::string_view text, std::uint64_t hash, Form&& form)
    {
        if (full()) return nullptr;
        if (m_index.empty()) m_index.assign(2 * Capacity, 0);
        m_entries.push_back(std::make_unique<Entry>(Entry{hash, std::string(text), std::move(form)}));
        const std::size_t mask = m_index.size() - 1;
        std::size_t i = hash & mask;
        while (m_index[i] != 0) i = (i + 1) & mask;
        m_index[i] = static_cast<std::uint32_t>(m_entries.size());
        return &m_entries.back()->form;
    }

    bool full() const { return m_entries.size() >= Capacity; }
    std::size_t size() const { return m_entries.size(); }

    void clear()
    {
        m_entries.clear();
        m_index.assign(m_index.size(), 0);
    }
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        std::uint64_t hash;
        std::string text;
        Form form;
    };
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::uint32_t> m_index; // open addressing: 0 free, else the entry's number + 1
    std::vector<std::uint64_t> m_seen; // first sightings, by hash
};

// What the line runner learned a cached line is: not looked at yet, nothing to run (empty, a
// comment, a ":" word alone), a statement, a line substituted on every pass, or a jump line
// whose offset its one reference gives directly.
enum class LineKind : std::uint8_t { Fresh, Skip, Statement, Substituted, JumpReference };

// One line of a block that jumps, as the line runner read it, with what it learned about it.
// The fields every pass reads come first.
struct CachedLine {
    LineKind kind = LineKind::Fresh;
    std::size_t next_pos = 0; // the read position after the line
    // The lines that followed this one, by falling through and by its jump.
    CachedLine* next = nullptr;
    CachedLine* jump_line = nullptr;
    std::size_t jump_pos = 0;
    // The statement: its form, of the line itself or of its last substituted text.
    Form* form = nullptr;
    std::string text;          // the line as read
    std::string last;          // substituted lines: the text the form is of
    bool prepared = false;     // substituted lines: whether form is of last
    bool runs = false;         // substituted lines: whether a statement follows the ":" word
    std::unique_ptr<Form> own; // the form, when the cache of forms does not hold it
    std::optional<SubstitutionPlan> plan;
    // A jump line of the marker and one reference, after text without references: its
    // statement starts at this marker whatever the reference gives, and its four offset
    // bytes are the first of the variable's text.
    std::size_t jump_marker = 0;
    Form jump_form; // its one step, the offset set on every pass
};

// The lines of one command block, kept while the block's bytes stay the same: from the first
// jump line a run takes, each line is read once and compiled the first time it runs. A block
// that never jumps runs every line once and keeps none.
struct LineCache {
    std::string block;
    bool active = false;
    std::deque<CachedLine> lines; // a line stays where it is while others are added
    std::unordered_map<std::size_t, CachedLine*> at; // read position -> line

    void clear()
    {
        block.clear();
        active = false;
        lines.clear();
        at.clear();
    }
};

// What one run under way works on: the frame of its statements, its line and substitution
// buffers, and a form of its own for a statement the cache does not keep.
struct RunLevel {
    std::vector<Value> frame; // its size is at least the cells of every form run on it
    std::string line;
    std::string substituted;
    Form scratch;
};

struct Workspace {
    FormCache forms;
    LineCache lines;
    std::deque<RunLevel> levels; // one per run under way, the outermost first
};

} // namespace script
