// What one file operation (a copy, move, rename or delete of one spec) knows of the directories
// it reads: their entries as first read, by their names with letter case folded, and what the
// operation changed there since, so that a name is matched ignoring letter case only against
// the entries that existed when it began.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host {

// The entries of one directory as an operation first read them, by their names with letter
// case folded (each list in byte order), and what the operation changed there since.
struct DirectoryIndex {
    std::unordered_map<std::string, std::vector<std::string>> by_folded;
    std::unordered_set<std::string> made;    // written by the operation (new or replaced)
    std::unordered_set<std::string> removed; // deleted or renamed away by it
    std::unordered_map<std::string, std::string> resolved; // name as asked -> entry found
};

// The operations under way (they nest) and the directories they have read, by host path.
struct OperationState {
    int depth = 0;
    std::unordered_map<std::string, std::unique_ptr<DirectoryIndex>> directories;
};

} // namespace host
