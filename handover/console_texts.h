// The lines the tool writes on the console itself, all in one place, each
// checked when it is compiled to fit an 80-column console.
#pragma once

#include <cstddef>
#include <string_view>

// The widest line of the tool's own: one column short of 80, so that a line
// never fills a row and an 80-column console never breaks it mid-word.
constexpr std::size_t kConsoleTextWidth = 79;

// Never defined: reached only by a text that is too wide, where it stops the
// compile (a constant expression can't call it) or, failing that, the link.
void ConsoleTextTooWide();

// True when every line of `text` (lines joined by CR LF) is at most
// kConsoleTextWidth wide, the last with `room` more characters appended at
// run time, and no line starts or ends with a blank (broken between words;
// the last may end with one where text is appended).
constexpr bool ConsoleLinesFit(std::string_view text, std::size_t room) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(start, stop - start);
    bool last = end == std::string_view::npos;
    if (line.empty() || line.size() + (last ? room : 0) > kConsoleTextWidth) return false;
    if (line.front() == ' ' || (line.back() == ' ' && !(last && room > 0))) return false;
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    if (last) return true;
    start = end + 2;
  }
}

// `whole`, one of the tool's own console texts, once it is known to fit;
// `room` is the characters a caller appends to its last line (a number, say).
// Give it a constexpr name, so that a text too wide stops the compile.
constexpr std::string_view ConsoleText(std::string_view whole, std::size_t room = 0) {
  if (!ConsoleLinesFit(whole, room)) ConsoleTextTooWide();
  return whole;
}

// The most digits a DWORD, and a 16-bit I/O error number, can have.
constexpr std::size_t kDwordDigits = 10;
constexpr std::size_t kIoErrorDigits = 5;

// Before the first command: where the pass can't run.
constexpr std::string_view kNetworkFolderText = ConsoleText(
    "This is a network folder, where cmd.exe can't run commands:\r\n"
    "run handover from a folder with a drive letter");
constexpr std::string_view kDevicePathText = ConsoleText(
    "This folder is named by a DOS device path (\\\\?\\ or \\\\.\\), where cmd.exe\r\n"
    "can't run commands: run handover from a folder with a drive letter");
constexpr std::string_view kFolderTooLongText = ConsoleText(
    "This folder's name is too long for cmd.exe (over 246 characters): run\r\n"
    "handover from a folder with a shorter name");
// A file planted in the folder, which the commands would run or follow out
// of it: the first line, then "delete NAME and run handover again". A name is
// at most 12 characters ("tsl_temp.txt", "reg.exe.COM"); a longer extension
// from PATHEXT is cut at the line's end.
constexpr std::string_view kPlantedProgramText =
    ConsoleText("This folder holds a program that cmd.exe would run in place of reg.exe:");
constexpr std::string_view kPlantedLinkText = ConsoleText(
    "A file the pass uses in this folder is a symbolic link, junction or hard link:");
constexpr std::string_view kDeletePlantedEnd = " and run handover again";
constexpr std::string_view kDeletePlantedText =
    ConsoleText("delete ", 12 + kDeletePlantedEnd.size());
constexpr std::string_view kWaitingText =
    ConsoleText("Waiting for another pass in this folder to end");
constexpr std::string_view kLockGaveUpText = ConsoleText(
    "Another pass in this folder still holds _EF95.LCK: nothing was done");

// A leftover tsl_temp.txt that the query can't replace: the first line, then
// the second, built from the attributes it has ("(or clear its hidden and
// system attributes) and run handover again"). kClearAttributesText's room is
// that of the longest: all three names, two separators, the plural word and
// the end.
constexpr std::string_view kLeftoverListingText =
    ConsoleText("tsl_temp.txt is left from an earlier run and can't be replaced: delete it");
constexpr std::string_view kReadOnlyName = "read-only";
constexpr std::string_view kHiddenName = "hidden";
constexpr std::string_view kSystemName = "system";
constexpr std::string_view kNameSeparator = ", ";
constexpr std::string_view kLastNameSeparator = " and ";
constexpr std::string_view kAttributeWord = " attribute";
constexpr std::string_view kAttributesWord = " attributes";
constexpr std::string_view kClearAttributesEnd = ") and run handover again";
constexpr std::string_view kClearAttributesText = ConsoleText(
    "(or clear its ", kReadOnlyName.size() + kNameSeparator.size() + kHiddenName.size() +
                          kLastNameSeparator.size() + kSystemName.size() +
                          kAttributesWord.size() + kClearAttributesEnd.size());

// A leftover tsl_temp.txt that another program holds, so the query can't replace it.
constexpr std::string_view kHeldListingText = ConsoleText(
    "tsl_temp.txt is left from an earlier run and another program holds it open:\r\n"
    "close that program, delete tsl_temp.txt and run handover again");

// Below "Error opening file tsl_temp.txt": why the listing could not be opened.
constexpr std::string_view kComspecNotSetText =
    ConsoleText("COMSPEC is not set, so the registry query could not run");
constexpr std::string_view kInterpreterNotStartedText = ConsoleText(
    "The interpreter named by COMSPEC could not be started: Windows error ", kDwordDigits);
constexpr std::string_view kListingNotOpenedText = ConsoleText(
    "The registry query ran, but its listing could not be opened: I/O error ", kIoErrorDigits);

// After the final clear: what the pass could not do.
constexpr std::string_view kFolderNotFoundText = ConsoleText(
    "The other product's key gave no folder on line 5 of reg.exe's listing:\r\n"
    "FolderPath and InstallPath were not written");
constexpr std::string_view kFolderRefusedText = ConsoleText(
    "The folder on line 5 of reg.exe's listing holds a character that can't be\r\n"
    "passed on: FolderPath and InstallPath were not written");
constexpr std::string_view kFolderCutText = ConsoleText(
    "The folder the other product recorded is too long to be read from reg.exe's\r\n"
    "listing: FolderPath and InstallPath were not written");
constexpr std::string_view kFolderNotThereText = ConsoleText(
    "The folder on line 5 of reg.exe's listing isn't there on this computer:\r\n"
    "FolderPath and InstallPath were not written");
constexpr std::string_view kLiveCopyKeptText = ConsoleText(
    "EF95.LCF could not be deleted (read-only or in use), so it was not replaced");
// Followed by the launcher name the folder has (at most 9 characters: _EF95.LCH).
constexpr std::string_view kLiveCopyFolderText =
    ConsoleText("The live copy EF95.LCF was not replaced: there is a folder named ", 9);
constexpr std::string_view kValuesNotWrittenText = ConsoleText(
    "The edition's values under HKEY_LOCAL_MACHINE could not all be written, most\r\n"
    "likely for want of administrator rights: run handover as an administrator");
constexpr std::string_view kMasterNotMadeText =
    ConsoleText("The master launcher file _EF95.LCF could not be made");
constexpr std::string_view kLiveCopyNotMadeText =
    ConsoleText("The live launcher file EF95.LCF could not be made");
constexpr std::string_view kSetupNotStartedText =
    ConsoleText("The setup tool KNXSETUP.EXE could not be started");
