/*
 * Walks the list from entry to entry, copying each one out as its own string.
 */
#include "platform/split_list.h"

namespace platform {

std::vector<std::string> split_list(std::string_view list, std::string_view separators)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < list.size()) {
        const std::size_t start = list.find_first_not_of(separators, pos);
        // Only separators are left: "a, b, " split at comma and blank ends here with two entries.
        if (start == std::string_view::npos) break;
        std::size_t end = list.find_first_of(separators, start);
        if (end == std::string_view::npos) end = list.size();
        out.emplace_back(list.substr(start, end - start));
        pos = end;
    }
    return out;
}

} // namespace platform
