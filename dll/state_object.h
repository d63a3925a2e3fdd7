// One shared-memory object of the shared items: made (private to the user, with a fresh
// header), opened and checked (only a sound object of this user's is mapped), and the lock
// that lets one process at a time make or replace it.
#pragma once
#include <string>

namespace bldll {

struct SharedState;

// Whether the header is a sound one of this version and layout.
bool header_sound(const SharedState& s);
// Gives fresh items their starting values; the header comes last.
void init_state(SharedState& s);

enum class Open { Sound, Missing, Foreign, Damaged, Failed };
// Maps the object of that name when it is a sound one of this user's that no one else may open.
Open open_object(const std::string& name, SharedState*& state);

enum class Make { Made, Exists, Failed };
// Makes a fresh object of that name (never one that exists) and maps it.
Make make_object(const std::string& name, SharedState*& state);

// Serialises making and replacing the object among this user's processes (flock: released
// when its holder ends, however it ends).
class SetUpLock {
public:
    explicit SetUpLock(const std::string& path);
    ~SetUpLock();
    SetUpLock(const SetUpLock&) = delete;
    SetUpLock& operator=(const SetUpLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace bldll
