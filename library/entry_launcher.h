// Opens the file list's focused entry with the launch operation: programs start, documents open
// through their association, directories are entered.
#pragma once
#include "browser/launcher.h"

namespace script { struct Interpreter; }

namespace library {

class EntryLauncher : public browser::Launcher {
public:
    explicit EntryLauncher(script::Interpreter& in) : m_in(in) {}
    void launch(int show_command, std::string_view name, browser::EntryKind kind) override;

private:
    script::Interpreter& m_in;
};

} // namespace library
