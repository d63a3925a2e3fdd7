// Bounded copies and appends of the fixed text buffers: they cut silently at capacity - 1 characters.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace script {

// The source, cut so that a buffer of this capacity (terminator included) holds it.
inline std::string_view bounded(std::string_view source, std::size_t capacity)
{
    return capacity == 0 ? std::string_view{} : source.substr(0, capacity - 1);
}

// Appends so that the destination holds at most capacity - 1 characters; returns the new length.
inline std::size_t bounded_append(std::string& destination, std::string_view source, std::size_t capacity)
{
    if (capacity == 0 || destination.size() >= capacity - 1) return destination.size();
    destination.append(source.substr(0, capacity - 1 - destination.size()));
    return destination.size();
}

// The fixed buffers of the system, with their terminators.
constexpr std::size_t LineCapacity = 257;    // a command line, a message, a profile value
constexpr std::size_t NameCapacity = 31;     // a variable name
constexpr std::size_t PathCapacity = 129;    // a path
constexpr std::size_t ReportCapacity = 61;   // a failing line or a caption in the script error report

} // namespace script
