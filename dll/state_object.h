// One shared-memory object of the shared items: made (private to the user, with a fresh
// header), opened and checked (only a sound object of this user's is mapped), claimed by each
// program that uses it, and the lock that lets one process at a time make, replace or remove it.
#pragma once
#include <string>

namespace dll {

struct SharedState;

// An object mapped into this process, and the descriptor that holds this process's claim on
// it: a shared flock, which the kernel lets go however the process ends, so the last program
// to leave can tell that it is the last.
struct Mapping {
    SharedState* state = nullptr;
    int fd = -1;
    unsigned long long device = 0, inode = 0; // which object it is, whatever its name now
};

// Whether the header is a sound one of this version and layout.
bool header_sound(const SharedState& s);
// Gives fresh items their starting values; the header comes last.
void init_state(SharedState& s);

enum class Open { Sound, Missing, Foreign, Damaged, Failed };
// Maps and claims the object of that name when it is a sound one of this user's that no one
// else may open. Failed also for an object that its last program is removing just now.
Open open_object(const std::string& name, Mapping& out);

enum class Make { Made, Exists, Failed };
// Makes a fresh object of that name (never one that exists), maps and claims it.
Make make_object(const std::string& name, Mapping& out);

// Whether the object of that name is the one mapped (it may have been replaced meanwhile).
bool is_object(const std::string& name, const Mapping& m);
// True when no other program holds a claim on the object (this one's becomes exclusive).
bool last_claim(const Mapping& m);
// Spoils the header, so that a program that opened the object just before it was removed
// takes it for gone.
void retire_object(SharedState& s);
// Unmaps and lets go of the claim.
void release(Mapping& m);

// Serialises making and replacing the object among this user's processes (flock: released
// when its holder ends, however it ends).
class SetUpLock {
public:
    explicit SetUpLock(const std::string& path);
    ~SetUpLock();
    SetUpLock(const SetUpLock&) = delete;
    SetUpLock& operator=(const SetUpLock&) = delete;
    bool held() const { return m_fd >= 0; }
    // Not held because the private directory is gone (the session's end removed it).
    bool directory_gone() const { return m_gone; }

private:
    int m_fd = -1;
    bool m_gone = false;
};

} // namespace dll
