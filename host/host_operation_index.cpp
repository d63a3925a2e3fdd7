/*
 * Answers name lookups during an operation from a snapshot of each directory instead of reading it
 * again. lookup has index_of build the snapshot at first need, and note_made and note_removed
 * amend it afterwards without touching the list first read. begin_operation and end_operation must
 * be paired; the outermost end drops every snapshot. Outside an operation lookup goes straight to
 * the file system.
 */
#include "host/host_operation_index.h"

#include "host/host_file_system.h"
#include "host/host_names.h"
#include "host/host_temporary_files.h"
#include "platform/case_folding.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// "/a/b/" and "/a/b" share one index this way; a lone "/" is kept.
std::string directory_key(const std::string& dir)
{
    std::string key = dir;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

// The directory part and the name of a host path.
std::pair<std::string, std::string> split_host(const std::string& host)
{
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return {".", host};
    // "/a/b" splits into "/a" and "b", and "/x" into "/" and "x" rather than an empty directory.
    return {slash == 0 ? std::string("/") : host.substr(0, slash), host.substr(slash + 1)};
}

} // namespace

void HostFileSystem::begin_operation() { ++m_operation.depth; }

void HostFileSystem::end_operation()
{
    // An end without a begin leaves the depth at 0.
    if (m_operation.depth > 0 && --m_operation.depth == 0) m_operation.directories.clear();
}

DirectoryIndex* HostFileSystem::kept_index_of(const std::string& dir) const
{
    if (m_operation.depth == 0) return nullptr;
    auto it = m_operation.directories.find(directory_key(dir));
    return it == m_operation.directories.end() ? nullptr : it->second.get();
}

DirectoryIndex* HostFileSystem::index_of(const std::string& dir) const
{
    if (DirectoryIndex* kept = kept_index_of(dir)) return kept;
    const std::string key = directory_key(dir);
    const int dirfd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return nullptr;
    DIR* handle = ::fdopendir(dirfd);
    // Only a failed fdopendir leaves dirfd to be closed here; otherwise closedir closes it.
    if (!handle) {
        ::close(dirfd);
        return nullptr;
    }
    auto index = std::make_unique<DirectoryIndex>();
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view name(e->d_name);
        if (platform::is_dot_entry(name)) continue;
        // What a killed copy left behind goes when the next operation reads its directory.
        if (is_temporary_name(name, CopyTempPrefix)) {
            remove_stale_temporaries(::dirfd(handle), name, CopyTempPrefix);
            continue;
        }
        index->by_folded[platform::fold_name(name)].emplace_back(name);
    }
    ::closedir(handle);
    // Sorted so that lookup settles on the same entry as find_in_host_dir would, whatever order
    // readdir gave.
    for (auto& [f, names] : index->by_folded)
        if (names.size() > 1) std::sort(names.begin(), names.end());
    // The index stays in place on the heap when the map grows, so this pointer holds until the
    // outermost end_operation.
    DirectoryIndex* raw = index.get();
    m_operation.directories.emplace(key, std::move(index));
    return raw;
}

std::optional<std::string> HostFileSystem::lookup(const std::string& dir, std::string_view name) const
{
    DirectoryIndex* index = m_operation.depth > 0 ? index_of(dir) : nullptr;
    if (!index) return find_in_host_dir(dir, name);
    std::string wanted(name);
    // The same spelling means the same file for the whole operation.
    if (auto it = index->resolved.find(wanted); it != index->resolved.end() && !index->removed.count(it->second))
        return it->second;
    // A file this operation wrote is found under its exact name only, so another spelling
    // never folds onto it.
    if (index->made.count(wanted)) return wanted;
    auto it = index->by_folded.find(platform::fold_name(name));
    if (it == index->by_folded.end()) return std::nullopt;
    const std::string* first = nullptr;
    // An exact spelling wins over an earlier entry. With "Foo.txt" and "foo.TXT" listed, "FOO.txt"
    // means "Foo.txt"; once that is removed, it means "foo.TXT".
    for (const std::string& entry : it->second) {
        if (index->removed.count(entry)) continue;
        if (entry == wanted) {
            first = &entry;
            break;
        }
        if (!first && !index->made.count(entry)) first = &entry;
    }
    if (!first) return std::nullopt;
    // emplace keeps an older answer for this spelling; if that entry is removed, the check above
    // passes over it and the search runs again.
    index->resolved.emplace(wanted, *first);
    return *first;
}

void HostFileSystem::note_made(const std::string& host)
{
    auto [dir, name] = split_host(host);
    // With no index yet there is nothing to amend: a later index_of reads the directory as it then
    // stands.
    if (DirectoryIndex* index = kept_index_of(dir)) {
        index->removed.erase(name);
        index->made.insert(name);
    }
}

void HostFileSystem::note_removed(const std::string& host)
{
    auto [dir, name] = split_host(host);
    if (DirectoryIndex* index = kept_index_of(dir)) {
        // A name is in made or in removed, not both, so the latest change decides what lookup
        // sees.
        index->made.erase(name);
        index->removed.insert(name);
    }
}

} // namespace host
