// The host file service: the drive table, path resolution, the temporary file of a copy,
// reading a script's file by its DOS name, and devices that are named pipes.
#include "library/catalogue.h"
#include "platform/file_system_reader.h"
#include "host/host_directory_find.h"
#include "host/host_drives.h"
#include "host/host_services.h"
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testing_support::HostFilesFixture;

namespace {

using Names = std::vector<std::string>;

TEST(DriveTable, DefaultsToHomeAndRootWithoutADrivesSection)
{
    platform::MemoryProfile profile;
    host::DriveMap map = host::configured_drives(profile, "/home/someone");
    EXPECT_EQ(map, (host::DriveMap{{'C', "/home/someone"}, {'Z', "/"}}));
    profile.write_string("Drives", "E", "/srv");
    profile.write_string("drives", "g", "/tmp");
    map = host::configured_drives(profile, "/home/someone");
    EXPECT_EQ(map, (host::DriveMap{{'E', "/srv"}, {'G', "/tmp"}}));
}

TEST(DriveTable, OnlyExistingDirectoriesBecomeDrives)
{
    HostFilesFixture f;
    const auto drives = host::detect_drives({{'C', f.host("c").string()},
                                             {'D', f.host("missing").string()},
                                             {'E', "relative/dir"},
                                             {'Z', "/"}});
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[1].letter, 'Z');
    EXPECT_EQ(drives[1].root, "/");
    for (const auto& d : drives) EXPECT_EQ(d.flags & 3, 3);
    EXPECT_TRUE(host::is_remote_fs_type("nfs4"));
    EXPECT_TRUE(host::is_remote_fs_type("fuse.sshfs"));
    EXPECT_FALSE(host::is_remote_fs_type("ext4"));
    EXPECT_FALSE(host::is_remote_fs_type("tmpfs"));
}

TEST(DriveTable, StartsOnTheFirstDriveAtItsRoot)
{
    const auto before = testing_support::fs::current_path();
    HostFilesFixture f({{'D', "d"}, {'C', "c"}});
    EXPECT_EQ(f.file_system->current_drive(), 'C');
    EXPECT_EQ(f.file_system->current_directory('C'), "\\");
    EXPECT_EQ(f.file_system->drive_table()[2], 3);
    EXPECT_EQ(f.file_system->drive_table()[4], 0);
    // The process's working directory belongs to the program, not to the file service.
    EXPECT_EQ(testing_support::fs::current_path(), before);
}

TEST(Resolve, MatchesCaseInsensitivelyAndKeepsTheHostsCase)
{
    HostFilesFixture f;
    f.write("c/Mixed/Deeper/File.Txt", "x");
    f.write("c/twin/a", "");
    f.write("c/Twin/b", "");
    EXPECT_EQ(f.file_system->host_path({'C', "\\MIXED\\deeper\\FILE.TXT"}), f.host("c/Mixed/Deeper/File.Txt").string());
    EXPECT_EQ(f.file_system->host_path({'C', "/mixed/deeper/new.txt"}), f.host("c/Mixed/Deeper/new.txt").string());
    EXPECT_EQ(f.file_system->host_path({'C', "\\TWIN"}), f.host("c/Twin").string()); // first in byte order
    EXPECT_EQ(f.file_system->host_path({'C', "\\twin"}), f.host("c/twin").string());  // the exact case wins
    EXPECT_EQ(f.file_system->host_path({'C', "\\mixed\\no\\such"}), f.host("c/Mixed/no/such").string()); // existing or not
    EXPECT_EQ(f.file_system->host_path({'C', "\\..\\d"}), std::nullopt);               // never above the root
}

// UTF-8 names match component by component by their simple case folding, the exact spelling
// first; a byte that is not UTF-8 matches only itself, and NFC and NFD spellings stay apart.
TEST(Resolve, Utf8NamesMatchByTheirCaseFolding)
{
    HostFilesFixture f;
    f.write("c/\xC3\x9C" "ber/Stra\xC3\x9F" "e/Caf\xC3\xA9.txt", "x");
    f.write("c/\xC3\xA9t\xC3\xA9", "");
    f.write("c/\xC3\x89T\xC3\x89", "");
    f.write("c/M\xFCll.txt", "");
    f.write("c/Cafe\xCC\x81.txt", "");
    struct Case {
        const char* what;
        const char* dos;
        std::string host;
    } cases[] = {
        {"every component folded; capital sharp s folds to sharp s", "\\\xC3\xBC" "BER\\STRA\xE1\xBA\x9E" "E\\CAF\xC3\x89.TXT",
         "c/\xC3\x9C" "ber/Stra\xC3\x9F" "e/Caf\xC3\xA9.txt"},
        {"sharp s is not ss", "\\\xC3\x9C" "ber\\STRASSE\\x", "c/\xC3\x9C" "ber/STRASSE/x"},
        {"the exact spelling wins", "\\\xC3\xA9t\xC3\xA9", "c/\xC3\xA9t\xC3\xA9"},
        {"else the first variant in byte order", "\\\xC3\x89t\xC3\xA9", "c/\xC3\x89T\xC3\x89"},
        {"a Latin-1 byte matches itself", "\\m\xFCLL.TXT", "c/M\xFCll.txt"},
        {"nor the UTF-8 letter it would be in Latin-1", "\\m\xC3\xBCll.txt", "c/m\xC3\xBCll.txt"},
        {"NFC does not find NFD", "\\caf\xC3\xA9.txt", "c/caf\xC3\xA9.txt"},
        {"NFD finds NFD ignoring case", "\\CAFE\xCC\x81.TXT", "c/Cafe\xCC\x81.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.file_system->host_path({'C', c.dos}), f.host(c.host).string()) << c.what;
}

TEST(CreateFile, ReplacesTheTargetOnlyWhenComplete)
{
    HostFilesFixture f;
    f.write("c/T.TXT", "good old contents");
    testing_support::fs::permissions(f.host("c/T.TXT"), testing_support::fs::perms(0640));
    {
        auto stream = f.file_system->create_file({'C', "\\T.TXT"});
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->write("half", 4));
        // Dropped without commit, as a failed copy does.
    }
    EXPECT_EQ(f.read("c/T.TXT"), "good old contents");
    EXPECT_EQ(f.names("c"), (Names{"T.TXT"}));
    {
        auto stream = f.file_system->create_file({'C', "\\t.txt"});
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->write("new", 3));
        EXPECT_EQ(f.read("c/T.TXT"), "good old contents");
        ASSERT_TRUE(stream->commit());
    }
    EXPECT_EQ(f.read("c/T.TXT"), "new");
    EXPECT_EQ(f.names("c"), (Names{"T.TXT"}));
    EXPECT_EQ(testing_support::fs::status(f.host("c/T.TXT")).permissions(), testing_support::fs::perms(0640));
}

// A copy killed between giving its file a hidden name and renaming it over the target leaves
// that name: the next listing of the directory removes it, unless a live copy holds it
// locked; names of that form that are not exactly this system's stay.
TEST(CreateFile, ALeftoverOfAKilledCopyGoesWhenTheDirectoryIsListed)
{
    HostFilesFixture f;
    f.write("c/T.TXT", "target");
    f.write("c/.bl-copy-0123456789ab", "a whole copy, killed before its rename");
    f.write("c/.bl-copy-a1b2c3d4e5f6", "a live copy");
    f.write("c/.bl-copy-mine", "the user's");
    const int live = ::open(f.host("c/.bl-copy-a1b2c3d4e5f6").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    const auto listed = f.file_system->find_for_listing({'C', "\\"}, "*.*", platform::attr::Directory,
                                                        platform::FindKind::All, platform::FindFields::NamesAndKinds);
    ::close(live);
    Names shown;
    for (const platform::FoundFile& e : listed) shown.push_back(e.name);
    EXPECT_EQ(shown, (Names{"T.TXT"}));
    EXPECT_EQ(f.names("c"), (Names{".bl-copy-a1b2c3d4e5f6", ".bl-copy-mine", "T.TXT"}));
}

TEST(CreateFile, RefusesDirectoriesReadOnlyFilesAndMissingDirectories)
{
    HostFilesFixture f;
    f.write("c/DIR/x", "");
    f.write("c/RO", "");
    f.make_read_only("c/RO");
    EXPECT_FALSE(f.file_system->create_file({'C', "\\DIR"}));
    EXPECT_FALSE(f.file_system->create_file({'C', "\\RO"}));
    EXPECT_FALSE(f.file_system->create_file({'C', "\\NODIR\\X"}));
    EXPECT_FALSE(f.file_system->create_file({'C', "\\"}));
}

TEST(Find, AttributesFollowTheHostRules)
{
    HostFilesFixture f;
    f.write("c/SUB/x", "");
    f.write("c/RO.TXT", "abc");
    f.write("c/.hidden", "");
    f.make_read_only("c/RO.TXT");
    f.set_time("c/RO.TXT", 1975, 1, 1, 0, 0);
    auto found = f.file_system->find({'C', "\\"}, "*.*", platform::attr::Directory | platform::attr::Hidden,
                                     platform::FindKind::All);
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, ".hidden");
    EXPECT_EQ(found[0].attributes, platform::attr::Hidden);
    EXPECT_EQ(found[1].name, "RO.TXT");
    EXPECT_EQ(found[1].attributes, platform::attr::ReadOnly);
    EXPECT_EQ(found[1].size, 3u);
    EXPECT_EQ(found[1].stamp.date, (1 << 5) | 1); // before 1980 shows 1980-01-01
    EXPECT_EQ(found[2].name, "SUB");
    EXPECT_EQ(found[2].attributes, platform::attr::Directory);
    EXPECT_EQ(found[2].size, 0u);
    const auto plain = f.file_system->find({'C', "\\"}, "*.*", 0, platform::FindKind::All);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].name, "RO.TXT");
}

// A search for names and kinds reads no status where the entry's type tells the kind; with the
// details read afterwards, every entry is what a search reading everything finds, in the same
// order. Links are what they name (their status is read), a dangling one is never found, and
// a named pipe is found as a file without being opened.
TEST(Find, NamesAndKindsWithDetailsReadLaterEqualAFullSearch)
{
    HostFilesFixture f;
    f.write("c/SUB/x", "");
    f.write("c/BIG.DAT", std::string(7000, 'b'));
    f.write("c/RO.TXT", "abc");
    f.write("c/.hidden", "");
    f.make_read_only("c/RO.TXT");
    f.set_time("c/BIG.DAT", 2005, 1, 2, 13, 4);
    testing_support::fs::create_symlink("BIG.DAT", f.host("c/FILELINK"));
    testing_support::fs::create_symlink("SUB", f.host("c/DIRLINK"));
    testing_support::fs::create_symlink("missing", f.host("c/DANGLING"));
    ASSERT_EQ(::mkfifo(f.host("c/PIPE").c_str(), 0644), 0);
    const platform::DosPath root{'C', "\\"};
    const auto full = f.file_system->find(root, "*.*", platform::attr::Directory, platform::FindKind::All);
    auto names = f.file_system->find_for_listing(root, "*.*", platform::attr::Directory, platform::FindKind::All,
                                                 platform::FindFields::NamesAndKinds);
    ASSERT_EQ(names.size(), full.size());
    ASSERT_EQ(full.size(), 6u); // SUB, BIG.DAT, RO.TXT, FILELINK, DIRLINK, PIPE
    auto reader = f.file_system->detail_reader(root);
    ASSERT_TRUE(reader);
    for (std::size_t i = 0; i < full.size(); ++i) {
        platform::FoundFile& n = names[i];
        const platform::FoundFile& a = full[i];
        ASSERT_EQ(n.name, a.name);
        EXPECT_EQ(n.attributes & platform::attr::Directory, a.attributes & platform::attr::Directory) << a.name;
        EXPECT_EQ(n.special, a.special) << a.name;
        const bool link = a.name == "FILELINK" || a.name == "DIRLINK";
        EXPECT_EQ(n.details, link) << a.name; // only the links' status was read
        if (!n.details) {
            const auto d = reader->read(n.name);
            ASSERT_TRUE(d) << a.name;
            n.attributes = d->attributes;
            n.stamp = d->stamp;
            n.size = d->size;
        }
        EXPECT_EQ(n.attributes, a.attributes) << a.name;
        EXPECT_EQ(n.stamp.date, a.stamp.date) << a.name;
        EXPECT_EQ(n.stamp.time, a.stamp.time) << a.name;
        EXPECT_EQ(n.size, a.size) << a.name;
    }
    EXPECT_FALSE(reader->read("DANGLING"));
    EXPECT_FALSE(reader->read("NOSUCH"));
    EXPECT_FALSE(reader->read("SUB/x")); // only entries of the directory itself
}

// The reader keeps to the directory it was made for: with another directory current it still
// reads that directory's entries as they are now; once another directory stands at its path it
// reads nothing. It holds no descriptor between reads (an open directory keeps a removable
// drive from being unmounted).
TEST(Find, DetailReaderReadsOnlyItsOwnDirectory)
{
    HostFilesFixture f;
    f.write("c/DIR/A.TXT", "1234");
    f.write("c/A.TXT", "1");
    ASSERT_TRUE(f.file_system->change_directory({'C', "\\DIR"}));
    const auto open_descriptors = [] {
        std::size_t n = 0;
        for (const auto& e : testing_support::fs::directory_iterator("/proc/self/fd")) n += !e.path().empty();
        return n;
    };
    const std::size_t before = open_descriptors();
    auto reader = f.file_system->detail_reader({'C', ""});
    ASSERT_TRUE(reader);
    EXPECT_EQ(open_descriptors(), before);
    ASSERT_TRUE(f.file_system->change_directory({'C', "\\"}));
    f.write("c/DIR/A.TXT", "123456");
    auto d = reader->read("A.TXT");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size, 6u);
    EXPECT_EQ(open_descriptors(), before);
    testing_support::fs::rename(f.host("c/DIR"), f.host("c/MOVED"));
    f.write("c/DIR/A.TXT", "12");
    EXPECT_FALSE(reader->read("A.TXT")); // another directory now, not the one listed
    testing_support::fs::remove_all(f.host("c/DIR"));
    testing_support::fs::rename(f.host("c/MOVED"), f.host("c/DIR"));
    d = reader->read("A.TXT");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size, 6u);
    testing_support::fs::remove(f.host("c/DIR/A.TXT"));
    EXPECT_FALSE(reader->read("A.TXT"));
}

// What a directory entry's type tells: links and file systems without types need a status read.
TEST(Find, EntryTypesThatNeedAStatusRead)
{
    const std::pair<unsigned char, host::EntryKind> cases[] = {
        {DT_DIR, host::EntryKind::Directory}, {DT_REG, host::EntryKind::File},
        {DT_FIFO, host::EntryKind::Special},  {DT_SOCK, host::EntryKind::Special},
        {DT_CHR, host::EntryKind::Special},   {DT_BLK, host::EntryKind::Special},
        {DT_LNK, host::EntryKind::Unknown},   {DT_UNKNOWN, host::EntryKind::Unknown},
    };
    for (const auto& [type, kind] : cases) EXPECT_EQ(host::entry_kind(type), kind) << int(type);
}

// A directory's entries are read into one buffer the file service keeps: sized to the
// directory, grown for a larger one, never cleared between reads.
TEST(DirectoryRead, BufferSizeFollowsTheDirectory)
{
    using host::EntryBuffer;
    const std::pair<std::uint64_t, std::size_t> cases[] = {
        {0, EntryBuffer::MinSize},           // unknown: the smallest
        {4096, EntryBuffer::MinSize},        // one block of a small directory
        {12 * 1024, 32 * 1024},              // twice the directory, to a power of two
        {100 * 1024, EntryBuffer::MaxSize},  // larger ones are read in steps of the largest
        {std::uint64_t{1} << 40, EntryBuffer::MaxSize},
    };
    for (const auto& [bytes, size] : cases) EXPECT_EQ(EntryBuffer::size_for(bytes), size) << bytes;
}

// A directory larger than one read of the buffer is read to its end, each name once; a small
// directory read afterwards with the grown buffer gives its own names only, none left over
// from the larger one.
TEST(DirectoryRead, ReadsEveryEntryOnceWhateverTheBuffersSize)
{
    HostFilesFixture f;
    const std::string pad(60, 'n');
    Names made;
    for (int i = 0; i < 1500; ++i) {
        made.push_back(pad + std::to_string(i));
        f.write("c/BIG/" + made.back(), "");
    }
    f.write("c/SMALL/ONE", "");
    f.write("c/SMALL/TWO", "");
    std::sort(made.begin(), made.end());
    host::EntryBuffer buffer;
    const auto read = [&](const std::string& dir, std::uint64_t directory_bytes) {
        Names names;
        const int fd = ::open(f.host(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(buffer.read(fd, directory_bytes, [&](std::string_view name, unsigned char) {
            if (name != "." && name != "..") names.emplace_back(name);
        }));
        ::close(fd);
        std::sort(names.begin(), names.end());
        return names;
    };
    // About 120 KiB of records through the smallest buffer: several reads.
    EXPECT_EQ(read("c/BIG", 0), made);
    EXPECT_EQ(buffer.capacity(), host::EntryBuffer::MinSize);
    EXPECT_EQ(read("c/BIG", std::uint64_t{1} << 30), made);
    EXPECT_EQ(buffer.capacity(), host::EntryBuffer::MaxSize);
    EXPECT_EQ(read("c/SMALL", 0), (Names{"ONE", "TWO"}));
    EXPECT_EQ(buffer.capacity(), host::EntryBuffer::MaxSize); // kept for the next large one

    // The file service's searches and walks share its buffer: each finds every entry.
    const auto found = f.file_system->find({'C', "\BIG"}, "*.*", 0, platform::FindKind::All);
    EXPECT_EQ(found.size(), made.size());
    for (int i = 0; i < 700; ++i) testing_support::fs::create_directories(f.host("c/WIDE/" + pad + std::to_string(i)));
    const auto walked = f.file_system->find_for_walk({'C', "\WIDE"});
    EXPECT_EQ(walked.size(), 700u);
    EXPECT_EQ(f.file_system->find({'C', "\SMALL"}, "*.*", 0, platform::FindKind::All).size(), 2u);
}

TEST(FileReader, ReadsDosNamesThroughTheFileService)
{
    HostFilesFixture f({{'C', "c"}, {'D', "d"}}, {"path"});
    f.write("c/Docs/Note.txt", "on C");
    f.write("d/OTHER.TXT", "on D");
    f.write("path/manual.txt", "on the path");
    platform::FileSystemReader reader(*f.file_system);
    EXPECT_EQ(reader.read_file("C:\\DOCS\\NOTE.TXT"), "on C");
    EXPECT_EQ(reader.read_file("d:other.txt"), "on D");
    ASSERT_EQ(f.call(R"(dirchange("docs"))"), 0);
    EXPECT_EQ(reader.read_file("note.TXT"), "on C");
    EXPECT_EQ(reader.read_file("\\Docs\\Note.txt"), "on C");
    // The path directory lies on no drive, so nothing there can be named.
    EXPECT_EQ(reader.read_file("manual.txt"), std::nullopt);
    EXPECT_EQ(reader.read_file("C:\\missing"), std::nullopt);
}

TEST(FileReader, TextboxShowsTheFileNamedByItsDosName)
{
    HostFilesFixture f;
    f.write("c/Docs/Note.txt", "line one\r\nline two\r\n");
    platform::FileSystemReader reader(*f.file_system);
    script::Interpreter in(platform::Services{f.mem.dialogs, f.mem.pump, f.mem.clock, f.mem.environment, f.mem.profile,
                                              f.mem.input, reader, f.mem.menu_source, *f.file_system,
                                              f.mem.clipboard, f.mem.dll, f.mem.workdir, f.mem.desktop}, library::catalogue());
    script::Value out;
    script::run_statement(in, R"(textbox("Title", "C:\DOCS\NOTE.TXT"))", out);
    ASSERT_EQ(f.mem.dialogs.shown().size(), 1u);
    const auto& lines = f.mem.dialogs.shown()[0].items;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "line one");
    EXPECT_EQ(lines[1], "line two");
}

} // namespace

namespace {

unsigned umask_from_proc()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    return 0777;
}

} // namespace

// The file service never changes the process's umask, not even for a moment to read it: other
// threads of the program create files meanwhile.
TEST(ProcessState, UmaskIsNeverChanged)
{
    const mode_t old_mask = ::umask(027);
    std::atomic<bool> stop{false};
    std::atomic<int> changed{0};
    std::thread watcher([&] {
        while (!stop)
            if (umask_from_proc() != 027) ++changed;
    });
    for (int i = 0; i < 100; ++i) HostFilesFixture f;
    stop = true;
    watcher.join();
    ::umask(old_mask);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(host::process_umask() & 0777, host::process_umask()); // a plain permission mask
}

namespace {

// A printer mapped to a named pipe that no program reads: the copy fails at once as a printer
// that is not ready ('To' file open error, 3013) and never waits for a reader. Should the open
// wait, a reader comes after 5 seconds to end it, and the test fails.
TEST(Devices, APrinterPipeWithoutAReaderIsNotReady)
{
    HostFilesFixture f({{'C', "c"}}, {}, {{"LPT1", "printer"}});
    ASSERT_EQ(::mkfifo(f.host("printer").c_str(), 0600), 0);
    f.write("c/A.TXT", "page");
    std::atomic<bool> done{false}, rescued{false};
    std::thread rescuer([&] {
        for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        rescued = true;
        const int fd = ::open(f.host("printer").c_str(), O_RDONLY | O_NONBLOCK);
        char buf[64];
        while (!done) {
            if (::read(fd, buf, sizeof buf) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    });
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "LPT1"))"), 3013);
    done = true;
    rescuer.join();
    EXPECT_FALSE(rescued) << "the copy waited for a reader of the printer pipe";
}

// With a reader there, the copy goes to it whole.
TEST(Devices, APrinterPipeWithAReaderGetsTheFile)
{
    HostFilesFixture f({{'C', "c"}}, {}, {{"LPT1", "printer"}});
    ASSERT_EQ(::mkfifo(f.host("printer").c_str(), 0600), 0);
    f.write("c/A.TXT", "page one");
    const int reader = ::open(f.host("printer").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "LPT1"))"), 0);
    char buf[64] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "page one");
    ::close(reader);
}

} // namespace
