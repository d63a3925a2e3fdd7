// The string table of NewLark, one row per message number, in ascending order.
#include "script/messages.h"

#include <algorithm>
#include <array>

namespace msg {
namespace {

// Turns a message number into display text by binary search over a constant table. The lookup
// works only on sorted rows, so a compile-time check walks the table and stops the build if two
// neighbours are out of order. Both public functions go through the same private lookup: one
// reports whether a row was found, the other copies the row's text or builds a fallback from row
// 503 and the number. There is no mutable state, so calls may come in any order. The texts are
// views of string literals, which live as long as the program.
struct Message {
    int number;
    std::string_view text;
};

constexpr Message table[] = {
    {89, "Baylark Ver 6.8M"},
    {90, "Baylark Clock"},
    {99, "6.8M"},
    {111, "Execution Error"},
    {192, "Execution ended"},
    {193, "Execution terminated by user request or error"},
    {204, "Unable to lock memory for menu file"},
    {207, "SunMonTueWedThuFriSat"},
    {241, "&Exit Windows"},
    {500, "A&bout Baylark..."},
    {501, "Re&load Menu"},
    {502, "Unexpected menu line.  Out of sequence."},
    {503, "Undefined error code -> "},
    {504, "Menu file file open error.  BAYLARK.BLM does not exist?\r\nSee documentation about BAYLARK.MNU->BAYLARK.BLM conversion utility."},
    {505, "Could not allocate menu build workarea"},
    {506, "Could not lock menu build workarea"},
    {507, "File I/O error reading menu file"},
    {512, "Could not create submenu A"},
    {513, "Could not create menu bar"},
    {514, "Could not create submenu B"},
    {515, "ChangeMenu Failed A"},
    {516, "ChangeMenu Failed B"},
    {517, "ChangeMenu Failed C"},
    {519, "Drop down menu line needed after main menu line"},
    {520, "Need one or more command lines after a drop down menu item"},
    {521, "Baylark Internal Error 121"},
    {522, "Menu file re-open error"},
    {523, "Could not allocate menu scan workarea -- Low on menory?"},
    {524, "Could not lock menu scan workarea"},
    {525, "File I/O error scanning menu file"},
    {526, "Baylark Internal Error 526"},
    {527, "Baylark menu error 527"},
    {528, "Baylark menu reloaded after change.  Reselect menu option"},
    {529, "Menu load failure.  Menu invalid.  Try reloading menu"},
    {530, "Menu file too big  >>64K"},
    {533, "Not enough memory to display directory A"},
    {534, "Unable to lock file display segment for update"},
    {535, "Not enough memory to display entire directory S"},
    {536, "Unable to re-lock file display segment after OOM condition A"},
    {537, "Unable to re-lock file display segment after enlarging size"},
    {539, "Unable to lock file display segment for LBD"},
    {540, "Cannot run selected file: "},
    {542, "Disk Drive does not exist"},
    {543, "Unable to lock file display segment for char"},
    {544, "Unable to lock file display segment for movekeys"},
    {545, "Unable to lock file display segment for sort"},
    {546, "Unlock count A for DirWnd mouse actions not zero"},
    {547, "Unlock count A for DirPaint not zero"},
    {548, "Unlock count A for DirSort not zero"},
    {549, "GlobalFree A in DirRead failed"},
    {551, "GlobalUnlock for segment reallocation in DirRead failed"},
    {552, "GlobalUnlock A at end of DirRead failed"},
    {553, "GlobalUnlock for WM_KEYDOWN A failed"},
    {554, "GlobalUnlock for WM_CHAR A failed"},
    {555, "No file/directory selected"},
    {556, "Baylark Initialization Failure"},
    {558, "GlobalFree D in DirRead failed"},
    {559, "Not enough memory to display directory B"},
    {560, "Unable to lock file index segment for update"},
    {561, "GlobalUnlock for index reallocation in DirRead failed"},
    {562, "Not enough memory to display entire directory I"},
    {563, "Unable to re-lock file display segment after OOM condition B"},
    {564, "Unable to re-lock file index segment after enlarging size"},
    {565, "GlobalUnlock B at end of DirRead failed"},
    {566, "Unable to lock file index segment for LBD"},
    {567, "Unlock count B for DirWnd mouse actions not zero"},
    {568, "Unlock count B for DirPaint not zero"},
    {569, "Unlock count B for DirSort not zero"},
    {570, "Unable to lock file index segment for sort"},
    {571, "Unable to lock file index segment for movekeys"},
    {572, "GlobalUnlock for WM_KEYDOWN B failed"},
    {573, "Unable to lock file index segment for char"},
    {574, "GlobalUnlock for WM_CHAR B failed"},
    {575, "Menu Terminated"},
    {576, "Processing failed validity check"},
    {1006, "File Copy/Move: No matching files found"},
    {1017, "File Delete: No matching files found"},
    {1018, "File Delete: Delete Failed"},
    {1024, "File Rename: No matching files found"},
    {1025, "File Rename: Rename failed"},
    {1028, "LogDisk: Requested drive not online"},
    {1029, "DirMake: Dir not created"},
    {1030, "DirRemove: Dir not removed"},
    {1031, "DirChange: Dir not found/changed"},
    {1039, "WinClose: Window not found"},
    {1040, "WinHide: Window not found"},
    {1041, "WinIconize: Window not found"},
    {1042, "WinZoom: Window not found"},
    {1043, "WinShow: Window not found"},
    {1044, "WinPlace: Window not found"},
    {1045, "WinActivate: Window not found"},
    {1046, "WinTitle: Window not found"},
    {1047, "WinPlace: This desktop cannot place windows"},
    {1048, "WinArrange: This desktop cannot place windows"},
    {1049, "WinTitle: This desktop cannot retitle windows"},
    {2002, "File Copy/Move: 'From' file illegal"},
    {2003, "File Copy/Move: 'To'   file illegal"},
    {2004, "File Copy/Move: Cannot copy/move wildcards into fixed root"},
    {2005, "File Copy/Move: Cannot copy/move wildcards into fixed extension"},
    {2007, "File Move: Unable to rename source file"},
    {2016, "File Delete: File name illegal"},
    {2019, "File Rename: 'From' file illegal"},
    {2020, "File Rename: 'To' file illegal"},
    {2021, "File Rename: Attempt to rename across drive boundry. - Use MOVE instead."},
    {2022, "File Rename: Cannot rename wildcards into a fixed filename root"},
    {2023, "File Rename: Cannot rename wildcards into a fixed filename extension"},
    {2038, "WinCloseAll Function Syntax error"},
    {2058, "STRCAT function syntax error"},
    {2060, "AVERAGE function syntax error"},
    {2105, "SetDisplay: Display type not SHORT, LONG, or PCX"},
    {2106, "SetDisplay: Sort Type not NAME, DATE, SIZE or KIND"},
    {3008, "File Copy/Move: 'From' file open error"},
    {3011, "File Copy/Move: 'From' file length error"},
    {3012, "File Copy/Move: No room left on disk.  Out of space??"},
    {3013, "File Copy/Move: 'To' file open error"},
    {3014, "File Copy/Move: I/O Error"},
    {3015, "File Move:  Unable to remove source file"},
    {3026, "LogDisk: Illegal disk drive"},
    {3027, "LogDisk: DOS reports no disks!!  ???"},
    {3034, "Clipboard owned by another app.  Cannot open."},
    {3035, "Clipboard does not contain text for CLIPAPPEND."},
    {3036, "Clipboard cannot hold that much text (>64000 bytes)"},
    {3037, "Unable to allocate memory for clipboard.  Close some applications"},
    {3046, "Internal Error 3046. Function not defined"},
    {3047, "Variable name over 30 chars. Too Long"},
    {3048, "Substition %Variable% not followed by a % (Use %% for %)"},
    {3049, "No variables exist?\?!!"},
    {3050, "Undefined variable"},
    {3051, "Undefined variable or function"},
    {3052, "Uninitialized variable or undefined function"},
    {3054, "Unrecognizable item found on line"},
    {3055, "Variable name over 30 chars. Too Long"},
    {3056, "Variable could not be converted to string"},
    {3057, "Variable could not be converted to integer"},
    {3059, "Illegal Bounds for STRSUB function"},
    {3061, "Illegal Syntax"},
    {3062, "Attempt to divide by zero"},
    {3063, "Internal Error 3063. Binary op not found"},
    {3064, "Internal Error 3064. Unary op not found"},
    {3065, "Unbalanced Parenthesis"},
    {3066, "Wrong Number of Arguments in Function"},
    {3067, "Function Syntax. Opening parenthesis missing."},
    {3068, "Function Syntax. Illegal delimiter found."},
    {3069, "Illegal assignment statement. (Use == for equality testing)"},
    {3070, "Internal error 3070.  Too many arguments defined."},
    {3071, "Missing or incomplete statement"},
    {3074, "Expression continues past expected end."},
    {3095, "Compare could not be resolved into a integer or string compare"},
    {3096, "Memory allocation failure.  Out of memory for string storage"},
    {3097, "Memory allocation failure.  Out of memory for variable storage"},
    {3098, "Internal error, NULL pointer passed to xstrxxx subroutines"},
    {3100, "StrIndex/StrScan 3rd parameter out of bounds"},
    {3101, "Substituted line too long. (> 256 characters)"},
    {3102, "Destroy: Can only destroy variables"},
    {3103, "IsDefined: Attempting to test non-variables item"},
    {3108, "ItemizeFile: Unable to lock file info segment"},
    {3109, "ItemizeFile: Unable to unlock file info segment"},
    {3110, "ItemizeFile: Unable to lock file index segment"},
    {3111, "ItemizeFile: Unable to unlock file index segment"},
    {3112, "FileSize:  File Not Found"},
    {3113, "FileSize:  Filelength I/O Error"},
    {3114, "FileSize:  Buffer overrun error"},
    {3115, "FileDelete: Buffer Overrun Error"},
    {3116, "FileRename: Buffer Overrun Error"},
    {3117, "FileCopyMove: Buffer Overrun Error"},
    {3118, "FileCopyMove: Destination file same as source"},
    {3119, "WinWaitCls: The connection to the desktop was lost"},
    {9999, "User requested Cancel"},
};

// Being constexpr, this can run inside the static_assert below, so checking the order costs
// nothing at run time.
constexpr bool ascending()
{
    // Starts at 1 because each step looks back at row i - 1. The test is >= rather than >, so a
    // repeated number fails as well: two rows numbered 504 would give 504 >= 504. With duplicates
    // the search would reach only the first of them.
    for (std::size_t i = 1; i < std::size(table); ++i)
        if (table[i - 1].number >= table[i].number) return false;
    // Comparing neighbours is enough: if each number is greater than the one before it, the whole
    // table is in order.
    return true;
}
// Guards the precondition of the binary search in find(): a row in the wrong place could make
// existing messages impossible to find, with no other sign of it. It checks order only, not that
// every constant in the header has a row.
static_assert(ascending(), "message table rows must be in ascending order");

// The pointer refers to a row of the static table, so it stays valid and nobody frees it. A null
// result means that the number has no row, and callers have to allow for that.
const Message* find(int number)
{
    // Finds the first row whose number is not less than the one asked for, which is not
    // necessarily a match: 508 lands on row 512, and a negative number lands on row 89. The
    // comparison takes a row on the left and a bare int on the right, so no Message has to be
    // built for the search.
    auto it = std::lower_bound(std::begin(table), std::end(table), number,
                               [](const Message& m, int n) { return m.number < n; });
    // The end test has to come first, because a number above 9999 yields the end position, where
    // there is no row to read. The equality test then turns a near miss, such as 512 for 508, into
    // null.
    return (it != std::end(table) && it->number == number) ? it : nullptr;
}

} // namespace

// Lets a caller tell a real message from the fallback, since load() returns a non-empty text in
// both cases.
bool exists(int number) { return find(number) != nullptr; }

// Does not fail for an unknown number, so callers can use the result directly, as the "EXECUTE::"
// caption in the line runner does. The returned string is the caller's own copy and can be changed
// or extended without touching the table.
std::string load(int number)
{
    // Asking for 503 itself matches here and returns its text with no number after it.
    if (const Message* m = find(number)) return std::string(m->text);
    // The row's text ends in a blank, so the number can follow directly: load(91) gives "Undefined
    // error code -> 91". This lookup is dereferenced without a null test, so row 503 must stay in
    // the table for as long as the fallback uses it.
    return std::string(find(UndefinedErrorCode)->text) + std::to_string(number);
}

} // namespace msg
