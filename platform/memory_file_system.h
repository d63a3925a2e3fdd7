// The in-memory file service: a fake tree per drive, with the same DOS rules as the host one.
#pragma once
#include "platform/file_system.h"

#include <map>

namespace platform {

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem() = default;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // Building the tree. Names are "D:\DIR\NAME"; the first drive added becomes current.
    void add_drive(char letter, std::uint8_t flags = drive_flag::Present | drive_flag::Shown);
    bool add_directory(std::string_view name, DosStamp stamp = {});
    bool add_file(std::string_view name, std::string bytes, DosStamp stamp = {}, std::uint8_t attributes = 0);
    std::optional<std::string> file_bytes(std::string_view name);
    void set_free_space(char drive, std::optional<FreeSpace> space);
    void map_device(std::string_view device);
    std::string device_output(std::string_view device) const;
    void set_program_directory(std::string directory) { m_program_directory = std::move(directory); }
    // Directories searched after the current and the program's directory (PATH on the host).
    void add_search_directory(std::string directory) { m_search.push_back(std::move(directory)); }

    DriveTable drive_table() const override;
    char current_drive() const override { return m_current; }
    bool select_drive(char letter) override;
    std::optional<std::string> current_directory(char drive) const override;
    bool change_directory(const DosPath& path) override;
    bool make_directory(const DosPath& path) override;
    bool remove_directory(const DosPath& path) override;
    std::vector<FoundFile> find(const DosPath& directory, std::string_view pattern, std::uint8_t attributes,
                                FindKind kind) override;
    // Like the host: NamesAndKinds leaves the date, time, size and read-only bit unread, and
    // the detail reader looks the entry up again when asked.
    std::vector<FoundFile> find_for_listing(const DosPath& directory, std::string_view pattern, std::uint8_t attributes,
                                            FindKind kind, FindFields fields) override;
    std::unique_ptr<DetailReader> detail_reader(const DosPath& directory) override;
    std::optional<std::uint8_t> attributes(const DosPath& path) override;
    bool set_attributes(const DosPath& path, std::uint8_t attributes) override;
    bool remove_file(const DosPath& path) override;
    RenameResult rename_file(const DosPath& from, const DosPath& to, Replace replace) override;
    bool same_file(const DosPath& a, const DosPath& b) override;
    std::optional<FreeSpace> free_space(char drive) override;
    std::unique_ptr<ReadStream> open_read(const DosPath& path) override;
    std::unique_ptr<WriteStream> create_file(const DosPath& path) override;
    std::unique_ptr<WriteStream> open_device(std::string_view device) override;
    std::optional<std::string> locate(std::string_view name) override;
    std::optional<std::string> program_directory() override;
    // The in-memory tree has no host names: a path is known by its DOS name.
    std::optional<std::string> host_path(const DosPath& path) const override;
    // How many times a path was looked up in the tree so far (every call that reads or changes
    // an entry, a detail reader's included): a test's count of file-system calls.
    std::size_t lookups() const { return m_lookups; }

    struct Node {
        std::string name;
        bool directory = false;
        bool read_only = false;
        DosStamp stamp;
        std::string bytes;
        std::vector<std::unique_ptr<Node>> children;
    };

private:
    class Details;
    struct Drive {
        std::uint8_t flags = 0;
        Node root;
        std::vector<std::string> current;
        std::optional<FreeSpace> free;
    };
    struct Place {
        Drive* drive = nullptr;
        Node* parent = nullptr;           // the directory holding the last component
        std::vector<std::string> components;
        Node* node = nullptr;             // the entry itself, when it exists
    };

    std::optional<Place> resolve(const DosPath& path);
    static Node* child(Node& dir, std::string_view name);
    static std::uint8_t attributes_of(const Node& node);
    bool write_file(const DosPath& path, std::string bytes, DosStamp stamp);

    std::map<char, Drive> m_drives;
    char m_current = 0;
    std::map<std::string, std::string> m_devices; // upper-case device name -> output
    std::string m_program_directory;
    std::vector<std::string> m_search;
    std::size_t m_lookups = 0;
    friend class MemoryWriteStream;
};

} // namespace platform
