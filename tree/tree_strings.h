// The texts BL-TREE shows: its three scan warnings, its About box and its menus.
#pragma once

namespace tree::text {

constexpr const char* TooManyDirectories = "Too many directories (>900) on this drive!!!\r\nTree may not work properly!!!";
constexpr const char* TooManySubdirectories =
    "More than 64 subdirectories in one directory!\r\nTree may not work properly!";
// The depth warning is the two strings joined.
constexpr const char* TooDeep = "Subdirectories more than 15 levels deep!!!";
constexpr const char* DeeperIgnored = " Directories deeper will be ignored.";

constexpr const char* InitialTitle = "TREE";
constexpr const char* TitlePrefix = "Tree - ";
constexpr const char* DisksMenu = "&Disks";
constexpr const char* DriveItemPrefix = "Drive &";
// String resource 5.
constexpr const char* AboutItem = "&About Tree...";
constexpr const char* AboutCaption = "Baylark Tree";
constexpr const char* AboutVersion = "Version 7.0";
constexpr const char* AboutOk = "OK";

} // namespace tree::text
