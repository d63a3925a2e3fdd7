// The script functions that copy, move, delete and rename files named by DOS file specs with
// wildcards, and that ask whether a file exists, where it is and how large it is.
#pragma once
#include "script/dispatcher.h"

namespace library {

using script::Call;
using script::Interpreter;

void fn_filecopy(Interpreter& in, Call& c);
void fn_filemove(Interpreter& in, Call& c);
void fn_filedelete(Interpreter& in, Call& c);
void fn_filerename(Interpreter& in, Call& c);
void fn_fileexist(Interpreter& in, Call& c);
void fn_filelocate(Interpreter& in, Call& c);
void fn_filesize(Interpreter& in, Call& c);

} // namespace library
