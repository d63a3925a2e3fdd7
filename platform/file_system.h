// The DOS-style file service: a drive table, a current directory per drive, DOS paths resolved
// on the host, find first/next with attributes, and the file operations of the script functions.
#pragma once
#include "platform/dos_names.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS attribute bits.
namespace attr {
constexpr std::uint8_t ReadOnly = 0x01;
constexpr std::uint8_t Hidden = 0x02;
constexpr std::uint8_t System = 0x04;
constexpr std::uint8_t Directory = 0x10;
constexpr std::uint8_t Archive = 0x20;
} // namespace attr

// Flags of the drive table, one byte per letter A-Z.
namespace drive_flag {
constexpr std::uint8_t Present = 1;
constexpr std::uint8_t Shown = 2;
constexpr std::uint8_t Removable = 4;
constexpr std::uint8_t Remote = 8;
} // namespace drive_flag

using DriveTable = std::array<std::uint8_t, 26>;

// One entry a search found. Sizes are 64-bit: host files may pass 4 GiB.
struct FoundFile {
    std::string name;
    std::uint8_t attributes = 0;
    DosStamp stamp;
    std::uint64_t size = 0;
    // Neither a regular file nor a directory (a named pipe, socket or device, also through a
    // link): listed, but never copied, moved, renamed, deleted or sized.
    bool special = false;
    // Set by find_for_walk for a directory a walk over the drive lists but never goes into.
    bool leaf = false;
    // False when a search for names and kinds left the entry's status unread: its attributes
    // then hold only the directory and hidden bits, its date, time and size are zero, and a
    // DetailReader of its directory reads the rest.
    bool details = true;
};

// The part of an entry that only its status gives: attributes (read-only), date and time,
// size, and whether it is a special file.
struct EntryDetails {
    std::uint8_t attributes = 0;
    DosStamp stamp;
    std::uint64_t size = 0;
    bool special = false;
};

// Reads the details of entries of one directory after a search for names and kinds, from that
// same directory (also when another directory has become current since); nothing once the
// directory is gone or another one stands in its place.
class DetailReader {
public:
    virtual ~DetailReader() = default;
    // The entry's details as they are now; nothing when it is gone or its status cannot be read.
    virtual std::optional<EntryDetails> read(const std::string& name) = 0;
};

struct FreeSpace {
    std::uint64_t available_clusters = 0;
    std::uint64_t sectors_per_cluster = 0;
    std::uint64_t bytes_per_sector = 0;
    std::uint64_t bytes_per_cluster() const { return sectors_per_cluster * bytes_per_sector; }
};

// The directory pass of the listing wants only directories; other searches want every match.
enum class FindKind { All, DirectoriesOnly };

// What a search must read of each entry: everything, or the name and kind only (a directory
// or not), where the host can tell the kind without reading the entry's status.
enum class FindFields { All, NamesAndKinds };

enum class RenameResult { Done, CrossDevice, Failed };
enum class Replace { Never, Existing };

class ReadStream {
public:
    virtual ~ReadStream() = default;
    virtual std::optional<std::uint64_t> length() = 0;
    // The file's date and time.
    virtual DosStamp stamp() = 0;
    // Bytes read, 0 at the end, -1 on an error.
    virtual long long read(char* buffer, std::size_t size) = 0;
};

// A file being written. A file target is written under a temporary name beside it and takes
// the target's name only at commit, so a failed copy never destroys the file it would replace;
// dropping the stream without commit removes the temporary file.
class WriteStream {
public:
    virtual ~WriteStream() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    // Gives the target the source's date and time and, for a new file, the source's permission
    // bits less the umask (ignored by devices).
    virtual void copy_stamp(ReadStream& source) = 0;
    // Completes the target: closes it and, for a file, renames it over the target name.
    virtual bool commit() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Drives and their current directories.
    virtual DriveTable drive_table() const = 0;
    virtual char current_drive() const = 0;
    // False when the drive does not exist.
    virtual bool select_drive(char letter) = 0;
    // "\" for the root, else "\DIR\SUB" in the host's letter case; nothing for a missing drive.
    virtual std::optional<std::string> current_directory(char drive) const = 0;
    virtual bool change_directory(const DosPath& path) = 0;
    virtual bool make_directory(const DosPath& path) = 0;
    virtual bool remove_directory(const DosPath& path) = 0;

    // Find first/next over one directory: the entries whose names match the DOS pattern.
    // Normal and read-only files are always found; directories only with attr::Directory in
    // attributes (then "." and ".." too, outside a drive's root); hidden files only with attr::Hidden.
    virtual std::vector<FoundFile> find(const DosPath& directory, std::string_view pattern,
                                        std::uint8_t attributes, FindKind kind) = 0;
    // The listing's search: find() that may, with FindFields::NamesAndKinds, leave the details
    // of entries unread (FoundFile::details false). By default every field is read.
    virtual std::vector<FoundFile> find_for_listing(const DosPath& directory, std::string_view pattern,
                                                    std::uint8_t attributes, FindKind kind, FindFields fields);
    // A reader of the details find_for_listing left unread in directory; nothing when the
    // directory cannot be opened, or when this service never leaves details unread.
    virtual std::unique_ptr<DetailReader> detail_reader(const DosPath& directory);

    virtual std::optional<std::uint8_t> attributes(const DosPath& path) = 0;
    // Only the read-only bit has a host meaning; the archive bit is accepted and ignored.
    virtual bool set_attributes(const DosPath& path, std::uint8_t attributes) = 0;
    // Deletes a file; refuses directories and read-only files, as DOS does.
    virtual bool remove_file(const DosPath& path) = 0;
    // Renames a file; with Replace::Never an existing target (any letter case) fails it.
    virtual RenameResult rename_file(const DosPath& from, const DosPath& to, Replace replace) = 0;
    // Whether both name the same existing file (also through two drives or two spellings).
    virtual bool same_file(const DosPath& a, const DosPath& b) = 0;
    virtual std::optional<FreeSpace> free_space(char drive) = 0;

    virtual std::unique_ptr<ReadStream> open_read(const DosPath& path) = 0;
    // Nothing when the target cannot be created: its directory is missing, or the name is a
    // directory or a read-only file.
    virtual std::unique_ptr<WriteStream> create_file(const DosPath& path) = 0;
    // COM1-COM4, LPT1-LPT3 (without colon, any letter case); nothing when it is not mapped.
    virtual std::unique_ptr<WriteStream> open_device(std::string_view device) = 0;
    // Copies the rest of the source into the target; false on a read or write error.
    virtual bool copy_data(ReadStream& from, WriteStream& to);

    // One file operation (the copy, move, rename or delete of one spec) begins or ends; they
    // nest. While one lasts, every directory is read at most once, and a name is matched
    // ignoring letter case only against the entries that existed when the operation began:
    // a file the operation made is found only under its exact name, so two names that differ
    // in letter case never fold into one.
    virtual void begin_operation() {}
    virtual void end_operation() {}

    // The fully qualified DOS name of a file, as a program search finds it: a name with a
    // drive or a directory as written, a bare name in the current directory, the program's
    // directory, then each directory of PATH. Only places a drive reaches are named.
    virtual std::optional<std::string> locate(std::string_view name) = 0;
    // The directory of the program file as "D:\DIR\", or nothing when no drive reaches it.
    virtual std::optional<std::string> program_directory() = 0;
    // The name the host knows a path by (to start a program there); nothing for a path no drive
    // reaches.
    virtual std::optional<std::string> host_path(const DosPath& path) const = 0;

    // The subdirectories a walk over the whole tree of a drive meets in one directory, in the
    // order the directory holds them: what find(directory, "*.*", attr::Directory,
    // FindKind::DirectoriesOnly) finds, without "." and "..". The host leaves out a link to a
    // directory outside the drive and marks as leaves a link to one inside it and the mount
    // point of another file system, so that a walk stays on the drive, never goes round a loop
    // and never reaches into other file systems. Nothing for a directory that cannot be read.
    virtual std::vector<FoundFile> find_for_walk(const DosPath& directory);
};

// Marks one file operation for as long as it lives.
class OperationScope {
public:
    explicit OperationScope(FileSystem& fs) : m_fs(fs) { m_fs.begin_operation(); }
    ~OperationScope() { m_fs.end_operation(); }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    FileSystem& m_fs;
};

// The current drive and directory as DOS reports it: "C:\" or "C:\DIR".
std::string current_drive_and_directory(const FileSystem& fs);

// Opens a file for reading by a name that locate() searches for; nothing when it is not found.
std::unique_ptr<ReadStream> open_located(FileSystem& fs, std::string_view name);

} // namespace platform
