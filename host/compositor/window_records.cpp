#include "host/compositor/window_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::compositor {

int integer_of(const JsonValue& v)
{
    if (v.type != JsonValue::Type::Number) return 0;
    const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(std::min(std::max(v.number, lo), hi)));
}

namespace {

constexpr std::size_t WindowFields = 15, OutputFields = 8;

// Four numbers from position at: x, y, width, height.
platform::Rect rect_at(const JsonValue& record, std::size_t at)
{
    auto n = [&](std::size_t k) { return integer_of(record.items[at + k]); };
    return platform::Rect{n(0), n(1), n(0) + n(2), n(1) + n(3)};
}

} // namespace

const char* action_name(Action action)
{
    switch (action) {
    case Action::Close: return "close";
    case Action::Minimize: return "minimize";
    case Action::Maximize: return "maximize";
    case Action::Restore: return "restore";
    case Action::Normal: return "normal";
    case Action::Activate: return "activate";
    }
    return "";
}

bool window_from_json(const JsonValue& r, ServiceWindow& w)
{
    if (r.type != JsonValue::Type::Array || r.items.size() < WindowFields) return false;
    const auto& f = r.items;
    if (f[0].type != JsonValue::Type::String || f[0].text.empty()) return false;
    w.key = f[0].text;
    w.title = f[1].text;
    w.class_name = f[2].text;
    w.pid = integer_of(f[3]);
    w.frame = rect_at(r, 4);
    w.client = rect_at(r, 8);
    w.states = static_cast<std::uint32_t>(integer_of(f[12]));
    w.owner_key = f[13].text;
    w.order = static_cast<std::uint32_t>(integer_of(f[14]));
    return true;
}

std::vector<ServiceWindow> windows_from_json(const JsonValue& array)
{
    std::vector<ServiceWindow> out;
    if (array.type != JsonValue::Type::Array) return out;
    out.reserve(array.items.size());
    for (const JsonValue& r : array.items) {
        ServiceWindow w;
        if (window_from_json(r, w)) out.push_back(std::move(w));
    }
    return out;
}

std::vector<ServiceOutput> outputs_from_json(const JsonValue& array)
{
    std::vector<ServiceOutput> out;
    if (array.type != JsonValue::Type::Array) return out;
    for (const JsonValue& o : array.items)
        if (o.type == JsonValue::Type::Array && o.items.size() >= OutputFields) out.push_back({rect_at(o, 0), rect_at(o, 4)});
    return out;
}

} // namespace host::compositor
