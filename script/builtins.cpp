// The dispatch table: every function of the catalogue has its slot. A slot left empty is a
// function that is not part of this build yet; calling it fails with 3046.
#include "script/builtins.h"

#include "browser/display_functions.h"
#include "library/directory_functions.h"
#include "library/file_functions.h"
#include "library/clipboard_functions.h"
#include "library/ini_functions.h"
#include "library/launch.h"
#include "library/other_instance.h"
#include "library/user_dialogs.h"
#include "library/window_arrangement.h"
#include "library/window_functions.h"
#include "script/control_functions.h"
#include "script/number_functions.h"
#include "script/string_functions.h"
#include "script/symbol_table.h"

#include <array>

namespace script {
namespace {

struct Entry {
    int id;
    Builtin fn;
};

// The order of rows does not matter, since make_table places each by its id, but when an id
// appears twice the later row silently wins. Ids without a row, such as 73 and 83, keep an empty
// slot. The rows without a namespace prefix also stand in the table of script/catalogue.cpp with
// the same ids, so a change to one of them has to be made in both places to keep the two lookups
// in agreement.
constexpr Entry entries[] = {
    {7, fn_abs},
    {9, fn_strlen},
    {10, fn_strcat},
    {11, fn_strsub},
    {12, fn_average},
    {29, fn_strcmp},
    {30, fn_stricmp},
    {31, fn_strlower},
    {32, fn_strupper},
    {35, library::fn_display},
    {36, library::fn_textbox},
    {37, library::fn_pause},
    {38, library::fn_askyesno},
    {39, library::fn_askline},
    {40, library::fn_message},
    {41, fn_parsedata},
    {42, fn_random},
    {43, library::fn_clipget},
    {44, library::fn_clipput},
    {45, library::fn_clipappend},
    {46, fn_debug},
    {53, fn_exclusive},
    {54, fn_version},
    {55, fn_environ},
    {56, fn_strtrim},
    {57, fn_isnumber},
    {62, fn_error},
    {63, library::fn_winarrange},
    {64, library::fn_wincloseall},
    {65, library::fn_winhide},
    {66, library::fn_winiconize},
    {67, library::fn_winzoom},
    {68, library::fn_winshow},
    {69, library::fn_winplace},
    {70, library::fn_winactivate},
    {71, library::fn_wingetact},
    {72, library::fn_winwaitcls},
    {74, library::fn_filecopy},
    {75, library::fn_filemove},
    {76, library::fn_filedelete},
    {77, library::fn_filerename},
    {78, library::fn_logdisk},
    {79, library::fn_dirmake},
    {80, library::fn_dirremove},
    {81, library::fn_dirchange},
    {82, library::fn_dirget},
    {84, library::fn_dirhome},
    {86, library::fn_runicon},
    {87, library::fn_runzoom},
    {88, library::fn_runhide},
    {89, library::fn_run},
    {92, fn_char2num},
    {93, fn_num2char},
    {95, library::fn_winclose},
    {104, library::fn_fileexist},
    {105, fn_strindex},
    {107, fn_min},
    {108, fn_max},
    {109, fn_strfill},
    {111, library::fn_delay},
    {112, fn_datetime},
    {113, fn_ignoreinput},
    {114, fn_strfix},
    {122, library::fn_wintitle},
    {125, library::fn_filelocate},
    {126, fn_strscan},
    {127, browser::fn_currentfile},
    {128, browser::fn_setdisplay},
    {129, library::fn_iniread},
    {130, library::fn_iniwrite},
    {131, fn_terminate},
    {132, library::fn_itemselect},
    {133, library::fn_itemizewin},
    {134, library::fn_itemizefile},
    {135, library::fn_itemizedir},
    {136, library::fn_otherdir},
    {137, fn_winversion},
    {138, library::fn_filesize},
    {139, library::fn_disksize},
    {140, library::fn_otherupd},
};

constexpr std::array<Builtin, SymbolCount> make_table()
{
    // The empty braces set every slot to null before the rows are entered; builtin relies on this
    // for ids that have no function.
    std::array<Builtin, SymbolCount> t{};
    // There is no range check as in Catalogue::add. Because table is constexpr, an id outside the
    // array stops the build instead of writing past its end.
    for (const Entry& e : entries) t[static_cast<std::size_t>(e.id)] = e.fn;
    return t;
}

constexpr std::array<Builtin, SymbolCount> table = make_table();

} // namespace

Builtin builtin(int id)
{
    // The test comes before the cast, which would turn -1 into a huge index. Callers see null both
    // for an id out of range and for an empty slot: builtin(7) gives fn_abs, builtin(73) null.
    if (id < 0 || id >= SymbolCount) return nullptr;
    return table[static_cast<std::size_t>(id)];
}

} // namespace script
