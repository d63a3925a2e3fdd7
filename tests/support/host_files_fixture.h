// An interpreter over in-memory services and a real file service: drives C and D are fresh
// directories under a temporary directory of the test's own, removed afterwards.
#pragma once
#include "browser/listing.h"
#include "host/host_file_system.h"
#include "library/catalogue.h"
#include "platform/file_system_directory.h"
#include "platform/memory_services.h"
#include "script/executor.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

class HostFilesFixture {
public:
    using DriveList = std::vector<std::pair<char, std::string>>;
    // Each drive's root is a directory below the temporary one ("" for that directory itself).
    explicit HostFilesFixture(DriveList drive_list = {{'C', "c"}, {'D', "d"}}, std::vector<std::string> search_path = {},
                              std::map<std::string, std::string> devices = {})
    {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the string
        // must be writable and holds the real path only after the call.
        std::string pattern = (fs::temp_directory_path() / "bl-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        m_top = pattern;
        std::vector<host::HostDrive> drives;
        for (const auto& [letter, rel] : drive_list) {
            // An empty rel is handled apart because m_top / "" would give a path ending in a
            // separator.
            const fs::path dir = rel.empty() ? m_top : m_top / rel;
            fs::create_directories(dir);
            drives.push_back(host::HostDrive{letter, dir.string(), 3});
        }
        // This lies beside the drive directories, so a drive rooted at "" shows bin among its own
        // entries.
        fs::create_directory(m_top / "bin");
        // Joining with an absolute path yields that path alone: "out.txt" lands below m_top, while
        // "/dev/null" stays "/dev/null".
        if (!devices.empty())
            for (auto& [name, path] : devices) path = (m_top / path).string();
        for (auto& dir : search_path) dir = (m_top / dir).string();
        file_system = std::make_unique<host::HostFileSystem>(std::move(drives), std::move(devices),
                                                             (m_top / "bin").string(), std::move(search_path));
        workdir = std::make_unique<platform::FileSystemDirectory>(*file_system);
        in = std::make_unique<script::Interpreter>(platform::Services{mem.dialogs, mem.pump, mem.clock, mem.environment,
                                                                      mem.profile, mem.input, mem.files, mem.menu_source, *file_system,
                                                                      mem.clipboard, mem.dll, *workdir, mem.desktop}, library::catalogue());
        in->function_data = &listing;
    }
    ~HostFilesFixture()
    {
        file_system.reset();
        // With an error code remove_all reports failure without a filesystem exception, which must
        // not escape a destructor.
        std::error_code ec;
        fs::remove_all(m_top, ec);
    }

    // The host path of a file below the temporary directory: "c/A.TXT" is A.TXT on drive C.
    fs::path host(const std::string& rel) const { return m_top / rel; }
    void write(const std::string& rel, const std::string& bytes) const
    {
        // Missing parent directories are made first, since ofstream creates only the file. The
        // temporary stream closes at the end of its statement, so the bytes are written out before
        // a test goes on.
        fs::create_directories(host(rel).parent_path());
        std::ofstream(host(rel), std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const
    {
        // A missing file gives "" just as an empty one does; exists tells them apart.
        std::ifstream file(host(rel), std::ios::binary);
        std::ostringstream out;
        out << file.rdbuf();
        return out.str();
    }
    bool exists(const std::string& rel) const { return fs::exists(host(rel)); }
    // Sets a file's modification time in local time.
    void set_time(const std::string& rel, int year, int month, int day, int hour, int minute) const
    {
        std::tm tm{};
        tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = hour, tm.tm_min = minute;
        // A negative value makes mktime work out whether daylight saving applies on that date.
        tm.tm_isdst = -1;
        // The first entry is the access time and the second the modification time; both get the
        // same value.
        const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
        ::utimes(host(rel).c_str(), times);
    }
    void make_read_only(const std::string& rel) const
    {
        fs::permissions(host(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // Names in a directory, sorted, hidden ones included.
    std::vector<std::string> names(const std::string& rel) const
    {
        std::vector<std::string> out;
        // The iterator gives entries in no fixed order and leaves out "." and "..", so sorting
        // makes the result comparable.
        for (const auto& e : fs::directory_iterator(host(rel))) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Evaluates one expression statement; returns the last error code and keeps the value.
    err::Code call(std::string_view text) { return script::run_statement(*in, text, value); }
    std::string text() const { return value.text; }

    // Declared before the interpreter that uses its services, so it is destroyed after it.
    platform::MemoryServices mem;
    std::unique_ptr<host::HostFileSystem> file_system;
    std::unique_ptr<platform::FileSystemDirectory> workdir;
    std::unique_ptr<script::Interpreter> in;
    browser::Listing listing;
    script::Value value;

private:
    fs::path m_top;
};

} // namespace testing_support
