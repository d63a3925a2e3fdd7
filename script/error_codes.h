// Last-error codes of the interpreter and the built-in functions, by the system's numbers.
// Classes by value: 1-2000 minor, 2001-3000 usage, 3001-8999 severe, 9000 and up silent stop.
#pragma once
#include <cstdint>

namespace err {

using Code = std::int16_t;

// Zero means success: dispatch returns nothing, so its callers compare the last error code with
// this.
constexpr Code None = 0;

// minor
constexpr Code CopyMoveNoMatch = 1006;
constexpr Code DeleteNoMatch = 1017;
constexpr Code DeleteFailed = 1018;
constexpr Code RenameNoMatch = 1024;
constexpr Code RenameFailed = 1025;
// Minor, so a script with the error mode off goes on past it, whereas the other two drive errors,
// 3026 and 3027, are severe and end the run when reported.
constexpr Code LogDiskNotOnline = 1028;
constexpr Code DirMakeFailed = 1029;
constexpr Code DirRemoveFailed = 1030;
constexpr Code DirChangeFailed = 1031;
constexpr Code WinCloseNotFound = 1039;
constexpr Code WinHideNotFound = 1040;
constexpr Code WinIconizeNotFound = 1041;
constexpr Code WinZoomNotFound = 1042;
constexpr Code WinShowNotFound = 1043;
constexpr Code WinPlaceNotFound = 1044;
constexpr Code WinActivateNotFound = 1045;
constexpr Code WinTitleNotFound = 1046;
// A desktop that cannot do it to other programs' windows (a Wayland compositor without a way).
constexpr Code WinPlaceCannotPlace = 1047;
constexpr Code WinArrangeCannotPlace = 1048;
constexpr Code WinTitleCannotRetitle = 1049;

// usage
constexpr Code CopyMoveFromIllegal = 2002;
constexpr Code CopyMoveToIllegal = 2003;
constexpr Code CopyMoveWildIntoFixedRoot = 2004;
constexpr Code CopyMoveWildIntoFixedExt = 2005;
constexpr Code MoveRenameSourceFailed = 2007;
constexpr Code DeleteNameIllegal = 2016;
constexpr Code RenameFromIllegal = 2019;
constexpr Code RenameToIllegal = 2020;
constexpr Code RenameAcrossDrives = 2021;
constexpr Code RenameWildIntoFixedRoot = 2022;
constexpr Code RenameWildIntoFixedExt = 2023;
constexpr Code WinCloseAllSyntax = 2038;
constexpr Code StrcatSyntax = 2058;
constexpr Code AverageSyntax = 2060;
constexpr Code SetDisplayType = 2105;
constexpr Code SetDisplaySort = 2106;

// severe
constexpr Code CopyMoveFromOpen = 3008;
constexpr Code CopyMoveFromLength = 3011;
constexpr Code CopyMoveNoRoom = 3012;
constexpr Code CopyMoveToOpen = 3013;
constexpr Code CopyMoveIo = 3014;
constexpr Code MoveRemoveSource = 3015;
constexpr Code LogDiskIllegal = 3026;
constexpr Code LogDiskNoDisks = 3027;
constexpr Code ClipboardOwned = 3034;
constexpr Code ClipboardNoText = 3035;
constexpr Code ClipboardTooMuch = 3036;
constexpr Code ClipboardNoMemory = 3037;
// Set by the dispatcher when the catalogue has no function for the id. In a fixed-count call the
// arguments are converted first, so a bad argument is reported as 3056 or 3057 instead.
constexpr Code FunctionNotDefined = 3046;
constexpr Code SubstNameTooLong = 3047;
constexpr Code SubstNoClosingPercent = 3048;
constexpr Code SubstNoVariables = 3049;
constexpr Code SubstUndefined = 3050;
constexpr Code UndefinedVariable = 3051;
constexpr Code UninitializedVariable = 3052;
constexpr Code UnrecognizableItem = 3054;
constexpr Code NameTooLong = 3055;
// Set when an argument whose mask bit is set cannot become a string; 3057 is the counterpart for a
// clear bit.
constexpr Code NotString = 3056;
constexpr Code NotInteger = 3057;
constexpr Code StrsubBounds = 3059;
// Also what a variable-count function gets for asking for another argument after the last one.
constexpr Code IllegalSyntax = 3061;
constexpr Code DivideByZero = 3062;
constexpr Code BinaryOpNotFound = 3063;
constexpr Code UnaryOpNotFound = 3064;
constexpr Code UnbalancedParen = 3065;
constexpr Code WrongArgCount = 3066;
constexpr Code NoOpenParen = 3067;
constexpr Code IllegalDelimiter = 3068;
constexpr Code IllegalAssignment = 3069;
constexpr Code TooManyArgsDefined = 3070;
constexpr Code MissingStatement = 3071;
constexpr Code PastExpectedEnd = 3074;
constexpr Code CompareUnresolved = 3095;
constexpr Code NoStringMemory = 3096;
// Set when the variable store can neither find nor make the variable a statement names.
constexpr Code NoVariableMemory = 3097;
constexpr Code NullPointer = 3098;
constexpr Code StrIndexBounds = 3100;
constexpr Code SubstLineTooLong = 3101;
constexpr Code DropNotVariable = 3102;
constexpr Code IsDefinedNotVariable = 3103;
constexpr Code ItemizeLockInfo = 3108;
constexpr Code ItemizeUnlockInfo = 3109;
constexpr Code ItemizeLockIndex = 3110;
constexpr Code ItemizeUnlockIndex = 3111;
constexpr Code FileSizeNotFound = 3112;
constexpr Code FileSizeIo = 3113;
constexpr Code FileSizeOverrun = 3114;
constexpr Code DeleteOverrun = 3115;
constexpr Code RenameOverrun = 3116;
constexpr Code CopyMoveOverrun = 3117;
constexpr Code CopyMoveSameFile = 3118;
constexpr Code DesktopLost = 3119;

// stop codes: the run ends without a message
constexpr Code Terminated = 9012;
// Cancel in the box of an "execute" statement puts this in place of the statement's own code, so
// the run stops without a second box.
constexpr Code ExecuteCancelled = 9013;
constexpr Code UserCancel = 9999;

// Ordinary codes must stay below this bound and stop codes at or above it, as is_stop looks at
// nothing else.
constexpr Code FirstStopCode = 9000;

// The class an error code is reported with.
enum class Class { Usage = 0, Minor = 1, Severe = 13 };

// The class decides how a reported error behaves: minor is passed over with the error mode off,
// usage offers OK and Cancel unless the mode is ErrorCancel, and severe ends the run in every
// mode. Zero also comes out as minor, so the result means something only for a real error.
constexpr Class class_of(int code)
{
    // The higher bound is tested first because a severe code exceeds 2000 as well: 3001 is severe,
    // 3000 and 2001 are usage, 2000 is minor.
    if (code > 3000) return Class::Severe;
    if (code > 2000) return Class::Usage;
    return Class::Minor;
}

// Ask this before class_of, which gives Severe for a stop code such as 9012 and would lead to a
// box.
constexpr bool is_stop(int code) { return code >= FirstStopCode; }

} // namespace err
