// The string functions of the script language.
#pragma once
#include "script/dispatcher.h"

namespace script {

void fn_strlen(Interpreter& in, Call& c);
void fn_strcat(Interpreter& in, Call& c);
void fn_strsub(Interpreter& in, Call& c);
void fn_strcmp(Interpreter& in, Call& c);
void fn_stricmp(Interpreter& in, Call& c);
void fn_strlower(Interpreter& in, Call& c);
void fn_strupper(Interpreter& in, Call& c);
void fn_strtrim(Interpreter& in, Call& c);
void fn_isnumber(Interpreter& in, Call& c);
void fn_char2num(Interpreter& in, Call& c);
void fn_num2char(Interpreter& in, Call& c);
void fn_strindex(Interpreter& in, Call& c);
void fn_strscan(Interpreter& in, Call& c);
void fn_strfill(Interpreter& in, Call& c);
void fn_strfix(Interpreter& in, Call& c);
void fn_parsedata(Interpreter& in, Call& c);
void fn_environ(Interpreter& in, Call& c);
void fn_version(Interpreter& in, Call& c);
void fn_datetime(Interpreter& in, Call& c);

// The 24-character date and time text of "datetime".
std::string format_datetime(const platform::LocalTime& t, const IntlSettings& intl);

// The words of a "parsedata" text, quotes removed.
std::vector<std::string> split_words(std::string_view text);

} // namespace script
