// A drive to scan, either in memory or as a real temporary directory, and the tree's lines
// as text: "<level> <full path>".
#pragma once
#include "host/host_file_system.h"
#include "platform/memory_file_system.h"
#include "tree/directory_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace tree_test {

namespace fs = std::filesystem;

enum class Backend { Memory, Host };

inline std::string backend_name(const testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Memory ? "Memory" : "Host";
}

// Drive C, empty at first; directories are made by their paths below its root ("A/B").
class Drive {
public:
    explicit Drive(Backend backend) : m_backend(backend)
    {
        if (backend == Backend::Memory) {
            auto mem = std::make_unique<platform::MemoryFileSystem>();
            mem->add_drive('C');
            // load_drive refuses a drive whose free space cannot be read, so the drive is given
            // some.
            mem->set_free_space('C', platform::FreeSpace{1000, 8, 512});
            // The raw pointer is taken before the move: m_fs owns the object, while m_memory keeps
            // the concrete type that dir() and file() need and also tells them which backend is in
            // use.
            m_memory = mem.get();
            m_fs = std::move(mem);
            return;
        }
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "bl-tree-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        m_top = pattern;
        // The drive lies one level below the temporary directory, so a test can link out of the
        // drive's root and back in through "../c".
        fs::create_directory(m_top / "c");
        m_fs = std::make_unique<host::HostFileSystem>(std::vector<host::HostDrive>{{'C', (m_top / "c").string(), 3}},
                                                      std::map<std::string, std::string>{}, std::string(),
                                                      std::vector<std::string>{});
    }
    ~Drive()
    {
        m_fs.reset();
        if (!m_top.empty()) {
            // The process may still stand in a directory about to be deleted, so it moves to the
            // root first; a failure is ignored.
            if (::chdir("/") != 0) {}
            std::error_code ec;
            // A test may have locked a directory. The owner's rights are added before the iterator
            // steps into the entry, which lets it descend and lets remove_all delete what is
            // inside.
            for (auto& p : fs::recursive_directory_iterator(m_top, fs::directory_options::skip_permission_denied, ec))
                fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(m_top, ec);
        }
    }
    void dir(const std::string& path)
    {
        if (m_memory) {
            // Each directory on the way, as create_directories makes them.
            std::string dos = "C:";
            std::size_t start = 0;
            for (;;) {
                const std::size_t slash = path.find('/', start);
                // For "A/B" this makes C:\A, then C:\A\B. With no slash left, substr cuts the huge
                // length to the rest of the path.
                dos += "\\" + path.substr(start, slash - start);
                m_memory->add_directory(dos);
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            ASSERT_TRUE(m_memory->attributes(*platform::parse_dos_path(dos, 'C'))) << path;
        } else {
            fs::create_directories(host(path));
        }
    }
    void file(const std::string& path)
    {
        if (m_memory) {
            std::string dos = "C:\\" + path;
            for (char& c : dos)
                if (c == '/') c = '\\';
            ASSERT_TRUE(m_memory->add_file(dos, "x"));
        } else {
            std::FILE* f = std::fopen(host(path).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
    }
    // A path to depth levels: L1/L2/.../Ldepth.
    std::string chain(int depth, const std::string& below = "")
    {
        std::string path = below;
        // chain(2, "A") gives A/L1/L2: depth counts the levels added, not those already in below.
        for (int i = 1; i <= depth; ++i) path += (path.empty() ? "" : "/") + ("L" + std::to_string(i));
        dir(path);
        return path;
    }
    // Only for the Host backend, since m_top is empty with Memory. rel must not start with a
    // slash, or it would replace the whole path.
    fs::path host(const std::string& rel) const { return m_top / "c" / rel; }
    // The temporary directory that holds the drive's one.
    const fs::path& top() const { return m_top; }
    platform::FileSystem& file_system() { return *m_fs; }
    Backend backend() const { return m_backend; }

private:
    Backend m_backend;
    std::unique_ptr<platform::FileSystem> m_fs;
    platform::MemoryFileSystem* m_memory = nullptr;
    fs::path m_top;
};

// "<level> <full path>" for each line, in display order.
inline std::vector<std::string> lines(const tree::DirectoryTree& t)
{
    std::vector<std::string> out;
    for (int i = 0; i <= t.node_count(); ++i) {
        const tree::NodeNumber n = t.line_node(i);
        // full_path gives just "C:" for the root, so the root's own name, "C:\", is taken instead.
        out.push_back(std::to_string(t.node(n).level) + " " +
                      (i == 0 ? std::string(t.node(0).name()) : t.full_path(n, t.drive())));
    }
    return out;
}

struct Scan {
    std::vector<std::string> warnings;
    // Two after a completed load, on and off; zero after a refused one.
    int busy_changes = 0;
    bool loaded = false;
};

inline Scan load(tree::DirectoryTree& t, platform::FileSystem& fs, int drive = 3)
{
    Scan s;
    s.loaded = t.load_drive(fs, drive,
                            tree::LoadHooks{[&s](bool) { ++s.busy_changes; },
                                            [&s](std::string_view text) { s.warnings.emplace_back(text); }});
    return s;
}

} // namespace tree_test
