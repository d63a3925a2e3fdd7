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

constexpr script::CatalogueEntry Library[] = {
    {script::sym::Display, library::fn_display},
    {script::sym::TextBox, library::fn_textbox},
    {script::sym::Pause, library::fn_pause},
    {script::sym::AskYesNo, library::fn_askyesno},
    {script::sym::AskLine, library::fn_askline},
    {script::sym::Message, library::fn_message},
    {script::sym::ClipGet, library::fn_clipget},
    {script::sym::ClipPut, library::fn_clipput},
    {script::sym::ClipAppend, library::fn_clipappend},
    {script::sym::WinArrange, library::fn_winarrange},
    {script::sym::WinCloseAll, library::fn_wincloseall},
    {script::sym::WinHide, library::fn_winhide},
    {script::sym::WinIconize, library::fn_winiconize},
    {script::sym::WinZoom, library::fn_winzoom},
    {script::sym::WinShow, library::fn_winshow},
    {script::sym::WinPlace, library::fn_winplace},
    {script::sym::WinActivate, library::fn_winactivate},
    {script::sym::WinGetAct, library::fn_wingetact},
    {script::sym::WinWaitCls, library::fn_winwaitcls},
    {script::sym::FileCopy, library::fn_filecopy},
    {script::sym::FileMove, library::fn_filemove},
    {script::sym::FileDelete, library::fn_filedelete},
    {script::sym::FileRename, library::fn_filerename},
    {script::sym::LogDisk, library::fn_logdisk},
    {script::sym::DirMake, library::fn_dirmake},
    {script::sym::DirRemove, library::fn_dirremove},
    {script::sym::DirChange, library::fn_dirchange},
    {script::sym::DirGet, library::fn_dirget},
    {script::sym::DirHome, library::fn_dirhome},
    {script::sym::RunIcon, library::fn_runicon},
    {script::sym::RunZoom, library::fn_runzoom},
    {script::sym::RunHide, library::fn_runhide},
    {script::sym::Run, library::fn_run},
    {script::sym::WinClose, library::fn_winclose},
    {script::sym::FileExist, library::fn_fileexist},
    {script::sym::Delay, library::fn_delay},
    {script::sym::WinTitle, library::fn_wintitle},
    {script::sym::FileLocate, library::fn_filelocate},
    {script::sym::CurrentFile, browser::fn_currentfile},
    {script::sym::SetDisplay, browser::fn_setdisplay},
    {script::sym::IniRead, library::fn_iniread},
    {script::sym::IniWrite, library::fn_iniwrite},
    {script::sym::ItemSelect, library::fn_itemselect},
    {script::sym::ItemizeWin, library::fn_itemizewin},
    {script::sym::ItemizeFile, library::fn_itemizefile},
    {script::sym::ItemizeDir, library::fn_itemizedir},
    {script::sym::OtherDir, library::fn_otherdir},
    {script::sym::FileSize, library::fn_filesize},
    {script::sym::DiskSize, library::fn_disksize},
    {script::sym::OtherUpd, library::fn_otherupd},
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
