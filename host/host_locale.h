// The user's locale as the defaults of the profile section "intl": the date and time formats
// of the locale that LC_ALL, LC_TIME or LANG names (in that precedence), read with
// nl_langinfo under that locale without changing the process's own.
#pragma once
#include "platform/intl_defaults.h"

#include <optional>
#include <string>

namespace host {

// The formats of the named locale; nothing when it is not installed.
std::optional<platform::LocaleFormats> locale_formats(const std::string& name);

// The defaults of the locale the environment names; the system's own under the C locale
// (C, POSIX, C.UTF-8) and when that locale is not installed.
platform::IntlDefaults locale_intl_defaults();

} // namespace host
