/*
 * Turns the locale named by the environment into profile defaults: locale_intl_defaults picks the
 * name and settles the C locale and the failure case, while locale_formats loads that locale as an
 * object of its own and takes its texts out.
 */
#include "host/host_locale.h"

#include "platform/utf8_text.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace host {

namespace {

bool ascii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::optional<platform::LocaleFormats> locale_formats(const std::string& name)
{
    // The character set comes with LC_CTYPE: the half-day texts are taken when they are UTF-8
    // or plain ASCII, and left to the system's otherwise.
    const locale_t loc = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return std::nullopt;
    platform::LocaleFormats f;
    f.date_format = ::nl_langinfo_l(D_FMT, loc);
    f.time_format = ::nl_langinfo_l(T_FMT, loc);
    f.am = ::nl_langinfo_l(AM_STR, loc);
    f.pm = ::nl_langinfo_l(PM_STR, loc);
    // Compared before freelocale, since the returned text may belong to loc.
    const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
    ::freelocale(loc);
    // Under a Latin-1 locale an accented half-day text is emptied while a plain "AM" stays; the
    // two are judged separately.
    for (std::string* text : {&f.am, &f.pm})
        if (!(utf8 ? platform::is_utf8(*text) : ascii(*text))) text->clear();
    return f;
}

platform::IntlDefaults locale_intl_defaults()
{
    const std::string name = platform::time_locale_name(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
    if (platform::is_c_locale(name)) return {};
    const auto formats = locale_formats(name);
    return formats ? platform::intl_defaults_from(*formats) : platform::IntlDefaults{};
}

} // namespace host
