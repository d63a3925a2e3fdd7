// The compositors' own sockets (sway's IPC, Hyprland's): connecting to one that a process of
// this user serves, and sending and receiving within a time limit, so that a compositor that
// stops answering never hangs the program.
#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace host::wayland {

using Deadline = std::chrono::steady_clock::time_point;

// How long a compositor may take to answer before it is taken as gone.
constexpr std::chrono::milliseconds AnswerLimit{2000};

// A connected socket, or -1. The peer must run as this user (root, which runs its tests'
// compositors as an unprivileged user, takes any).
int connect_socket(const std::string& path);
bool send_all(int fd, const char* data, std::size_t size, Deadline deadline);
bool receive_all(int fd, char* data, std::size_t size, Deadline deadline);
// Everything up to the end of the connection, at most limit bytes.
std::optional<std::string> receive_to_end(int fd, Deadline deadline, std::size_t limit);

} // namespace host::wayland
