// The catalogue of every built-in function: the interpreter's own, the file list's display
// functions and those of the library (dialogs, windows, files, directories, launching,
// clipboard, profile).
#include "library/catalogue.h"

#include "browser/display_functions.h"
#include "library/clipboard_functions.h"
#include "library/directory_functions.h"
#include "library/file_functions.h"
#include "library/ini_functions.h"
#include "library/launch.h"
#include "library/other_instance.h"
#include "library/user_dialogs.h"
#include "library/window_arrangement.h"
#include "library/window_functions.h"

namespace library {
namespace {

// Each row ties a function number to the routine that carries it out. The numbers have gaps (40 is
// followed by 43, 45 by 63), so a row's position says nothing about its number, and a new row has
// to state its own. Two rows, 127 and 128, lead to the file list's display functions.
constexpr script::CatalogueEntry Library[] = {
    {35, library::fn_display},
    {36, library::fn_textbox},
    {37, library::fn_pause},
    {38, library::fn_askyesno},
    {39, library::fn_askline},
    {40, library::fn_message},
    {43, library::fn_clipget},
    {44, library::fn_clipput},
    {45, library::fn_clipappend},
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
    {95, library::fn_winclose},
    {104, library::fn_fileexist},
    {111, library::fn_delay},
    {122, library::fn_wintitle},
    {125, library::fn_filelocate},
    {127, browser::fn_currentfile},
    {128, browser::fn_setdisplay},
    {129, library::fn_iniread},
    {130, library::fn_iniwrite},
    {132, library::fn_itemselect},
    {133, library::fn_itemizewin},
    {134, library::fn_itemizefile},
    {135, library::fn_itemizedir},
    {136, library::fn_otherdir},
    {138, library::fn_filesize},
    {139, library::fn_disksize},
    {140, library::fn_otherupd},
};

script::Catalogue make_catalogue()
{
    // Starts from the interpreter's own set and adds the table to this local copy, so the finished
    // catalogue holds both groups before a caller sees it.
    script::Catalogue c = script::interpreter_functions();
    c.add(Library);
    return c;
}

} // namespace

// Hands out a reference to one shared object, which callers can read but not extend through it. A
// new built-in function therefore belongs in the table.
const script::Catalogue& catalogue()
{
    // Built on the first call and kept until the program ends. The language runs this
    // initialisation once, even if several threads arrive together.
    static const script::Catalogue whole = make_catalogue();
    return whole;
}

} // namespace library
