#include "dll/directory_exchange.h"

namespace dll {

namespace {

thread_local Exchange* t_exchange = nullptr;
// The directory the last answered exchange of this thread brought back.
thread_local std::optional<std::string> t_answered;
// The whole text this thread last stored with DIRDLLCOPY: a directory handed over with 905.
thread_local std::optional<std::string> t_stored;

} // namespace

std::int32_t run_handler(const Handler& handler, const Message& m, Exchange& ex)
{
    Exchange* outer = t_exchange;
    t_exchange = &ex;
    const std::int32_t result = handler(m);
    t_exchange = outer;
    return result;
}

std::optional<std::string> carried_text(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    if (message == WmSyscommand && wparam == 905 && lparam != 0) return t_stored;
    return std::nullopt;
}

void set_answered(std::optional<std::string> text) { t_answered = std::move(text); }

std::optional<std::string> take_exchanged_directory()
{
    std::optional<std::string> text;
    if (t_exchange && t_exchange->request) text = *t_exchange->request;
    else if (t_answered) text = *t_answered;
    t_answered.reset();
    return text;
}

void store_exchanged_directory(const std::string& whole)
{
    t_answered.reset();
    t_stored = whole;
    if (t_exchange) t_exchange->reply = whole;
}

} // namespace dll
