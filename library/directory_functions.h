// The script functions that change the current drive and directory, make and remove
// directories, report directories, add up free space and list files or directories, by
// pattern or as marked in the directory browser.
#pragma once
#include "script/dispatcher.h"

namespace library {

using script::Call;
using script::Interpreter;

void fn_logdisk(Interpreter& in, Call& c);
void fn_dirmake(Interpreter& in, Call& c);
void fn_dirremove(Interpreter& in, Call& c);
void fn_dirchange(Interpreter& in, Call& c);
void fn_dirget(Interpreter& in, Call& c);
void fn_dirhome(Interpreter& in, Call& c);
void fn_disksize(Interpreter& in, Call& c);
void fn_itemizefile(Interpreter& in, Call& c);
void fn_itemizedir(Interpreter& in, Call& c);

} // namespace library
