/*
 * Builds a new catalogue holding the interpreter's own string, number and control functions. It is
 * returned by value, so a caller can add more rows without affecting other catalogues; a row added
 * later replaces an earlier one with the same id.
 */
#include "script/catalogue.h"

#include "script/control_functions.h"
#include "script/number_functions.h"
#include "script/string_functions.h"

namespace script {
namespace {

constexpr CatalogueEntry Own[] = {
    {7, fn_abs},
    {9, fn_strlen},
    {10, fn_strcat},
    {11, fn_strsub},
    {12, fn_average},
    {29, fn_strcmp},
    {30, fn_stricmp},
    {31, fn_strlower},
    {32, fn_strupper},
    {41, fn_parsedata},
    {42, fn_random},
    {46, fn_debug},
    {53, fn_exclusive},
    {54, fn_version},
    {55, fn_environ},
    {56, fn_strtrim},
    {57, fn_isnumber},
    {62, fn_error},
    {92, fn_char2num},
    {93, fn_num2char},
    {105, fn_strindex},
    {107, fn_min},
    {108, fn_max},
    {109, fn_strfill},
    {112, fn_datetime},
    {113, fn_ignoreinput},
    {114, fn_strfix},
    {126, fn_strscan},
    {131, fn_terminate},
    {137, fn_winversion},
};

} // namespace

Catalogue interpreter_functions()
{
    Catalogue c;
    // The row count is deduced from the array, so a new row needs no other change here.
    c.add(Own);
    return c;
}

} // namespace script
