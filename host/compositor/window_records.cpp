#include "host/compositor/window_records.h"

namespace host::compositor {
namespace {

constexpr std::size_t WindowFields = 15, OutputFields = 8;

// Four numbers from position at: x, y, width, height.
platform::Rect rect_at(const Json& record, std::size_t at)
{
    auto n = [&](std::size_t k) { return record.items[at + k].integer(); };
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

bool window_from_json(const Json& r, ServiceWindow& w)
{
    if (r.kind != Json::Kind::Array || r.items.size() < WindowFields) return false;
    const auto& f = r.items;
    if (f[0].kind != Json::Kind::String || f[0].text.empty()) return false;
    w.key = f[0].text;
    w.title = f[1].text;
    w.class_name = f[2].text;
    w.pid = f[3].integer();
    w.frame = rect_at(r, 4);
    w.client = rect_at(r, 8);
    w.states = static_cast<std::uint32_t>(f[12].integer());
    w.owner_key = f[13].text;
    w.order = static_cast<std::uint32_t>(f[14].integer());
    return true;
}

std::vector<ServiceWindow> windows_from_json(const Json& array)
{
    std::vector<ServiceWindow> out;
    if (array.kind != Json::Kind::Array) return out;
    out.reserve(array.items.size());
    for (const Json& r : array.items) {
        ServiceWindow w;
        if (window_from_json(r, w)) out.push_back(std::move(w));
    }
    return out;
}

std::vector<ServiceOutput> outputs_from_json(const Json& array)
{
    std::vector<ServiceOutput> out;
    if (array.kind != Json::Kind::Array) return out;
    for (const Json& o : array.items)
        if (o.kind == Json::Kind::Array && o.items.size() >= OutputFields) out.push_back({rect_at(o, 0), rect_at(o, 4)});
    return out;
}

} // namespace host::compositor
