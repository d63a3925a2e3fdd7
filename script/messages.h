// NewLark's string table: every user-visible text, addressed by number.
#pragma once
#include <string>
#include <string_view>

namespace msg {

// Fixed texts
constexpr int WindowTitle = 89;        // "Baylark Ver 6.8M"
constexpr int ClockTitle = 90;         // "Baylark Clock"
constexpr int VersionText = 99;        // "6.8M"
constexpr int DayNames = 207;          // "SunMonTueWedThuFriSat"
constexpr int ExitWindows = 241;
constexpr int AboutItem = 500;
constexpr int ReloadMenuItem = 501;

// Reports of the line runner
constexpr int ExecutionError = 111;
constexpr int ExecutionEnded = 192;
constexpr int ExecutionTerminated = 193;
constexpr int CannotLockMenuBlock = 204;

// Menu file and menu command runner
constexpr int UnexpectedMenuLine = 502;
constexpr int UndefinedErrorCode = 503;
constexpr int MenuFileOpenError = 504;
constexpr int MenuWorkareaAlloc = 505;
constexpr int MenuWorkareaLock = 506;
constexpr int MenuFileReadError = 507;
constexpr int SubmenuA = 512;
constexpr int MenuBarCreate = 513;
constexpr int SubmenuB = 514;
constexpr int ChangeMenuA = 515;
constexpr int ChangeMenuB = 516;
constexpr int ChangeMenuC = 517;
constexpr int DropDownNeeded = 519;
constexpr int CommandLinesNeeded = 520;
constexpr int InternalError121 = 521;
constexpr int MenuReopenError = 522;
constexpr int ScanWorkareaAlloc = 523;
constexpr int ScanWorkareaLock = 524;
constexpr int ScanReadError = 525;
constexpr int InternalError526 = 526;
constexpr int MenuError527 = 527;
constexpr int MenuReloaded = 528;
constexpr int MenuInvalid = 529;
constexpr int MenuFileTooBig = 530;

// Launching, drives, start-up
constexpr int CannotRunFile = 540;
constexpr int DriveDoesNotExist = 542;
constexpr int NoFileSelected = 555;
constexpr int InitializationFailure = 556;
constexpr int MenuTerminated = 575;
constexpr int FailedValidityCheck = 576;

// Directory listing
constexpr int ListStoreAlloc = 533;
constexpr int ListStoreLock = 534;
constexpr int ListStoreGrow = 535;
constexpr int ListStoreRelockAfterOom = 536;
constexpr int ListStoreRelockAfterGrow = 537;
constexpr int ListStoreLockForSort = 545;
constexpr int ListStoreUnlockAfterSort = 548;
constexpr int ListStoreFree = 549;
constexpr int ListStoreUnlockForGrow = 551;
constexpr int ListStoreUnlockAfterRead = 552;
constexpr int ListIndexFree = 558;
constexpr int ListIndexAlloc = 559;
constexpr int ListIndexLock = 560;
constexpr int ListIndexUnlockForGrow = 561;
constexpr int ListIndexGrow = 562;
constexpr int ListIndexRelockAfterOom = 563;
constexpr int ListIndexRelockAfterGrow = 564;
constexpr int ListIndexUnlockAfterRead = 565;
constexpr int ListIndexUnlockAfterSort = 569;
constexpr int ListIndexLockForSort = 570;

// The text of message n, or "Undefined error code -> " followed by n when the table lacks it.
std::string load(int number);

// Whether the table holds message n.
bool exists(int number);

// Caption of the shell's own error box.
constexpr std::string_view ErrorBoxCaption = "NewLark";

} // namespace msg
