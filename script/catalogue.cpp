/*
 * Binds the interpreter's own functions to their symbol ids. The table is copied into a new
 * Catalogue, which is returned by value, so the caller can add further entries to its own copy.
 */
#include "script/catalogue.h"

#include "script/control_functions.h"
#include "script/number_functions.h"
#include "script/string_functions.h"

namespace script {
namespace {

// The order of rows is free because add stores each function under its id; if an id came twice,
// the later row would win.
constexpr CatalogueEntry Own[] = {
    {sym::Abs, fn_abs},
    {sym::StrLen, fn_strlen},
    {sym::StrCat, fn_strcat},
    {sym::StrSub, fn_strsub},
    {sym::Average, fn_average},
    {sym::StrCmp, fn_strcmp},
    {sym::StrICmp, fn_stricmp},
    {sym::StrLower, fn_strlower},
    {sym::StrUpper, fn_strupper},
    {sym::ParseData, fn_parsedata},
    {sym::Random, fn_random},
    {sym::Debug, fn_debug},
    {sym::Exclusive, fn_exclusive},
    {sym::Version, fn_version},
    {sym::Environ, fn_environ},
    {sym::StrTrim, fn_strtrim},
    {sym::IsNumber, fn_isnumber},
    {sym::Error, fn_error},
    {sym::Char2Num, fn_char2num},
    {sym::Num2Char, fn_num2char},
    {sym::StrIndex, fn_strindex},
    {sym::Min, fn_min},
    {sym::Max, fn_max},
    {sym::StrFill, fn_strfill},
    {sym::DateTime, fn_datetime},
    {sym::IgnoreInput, fn_ignoreinput},
    {sym::StrFix, fn_strfix},
    {sym::StrScan, fn_strscan},
    {sym::Terminate, fn_terminate},
    {sym::WinVersion, fn_winversion},
};

} // namespace

Catalogue interpreter_functions()
{
    // Starts with no function under any id, so ids missing from Own stay null.
    Catalogue c;
    c.add(Own);
    return c;
}

} // namespace script
