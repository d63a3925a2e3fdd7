// Gives every test process its own BL-DLL session: its own shared memory object and socket
// directory (inherited by the processes it starts), removed again when the tests end, so
// that parallel runs never meet each other or a user's running programs.
#include "dll/bl_dll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class TestSession : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "baylark-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_runtime = pattern;
        const std::string session = "test" + std::to_string(::getpid());
        ::setenv("BAYLARK_SESSION", session.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    void TearDown() override
    {
        dll::remove_session();
        std::error_code ec;
        std::filesystem::remove_all(m_runtime, ec);
    }

private:
    std::string m_runtime;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TestSession);

} // namespace
