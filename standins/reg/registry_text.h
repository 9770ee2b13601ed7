// The registry file's text: the registry editor's export format.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor]
//   "Folder"="C:\\Games \"x\""
//   "Lines"=hex(1):61,0d,0a,62,00
//   "Count"=dword:00000001
//
// Strings holding control bytes other than TAB are written as hex(1), their
// bytes and a closing 00, so every string comes back exactly as it went in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "registry.h"

// What reading a registry text gave: the registry, or the first problem and
// the number (from 1) of the line it is on.
struct RegistryParse {
  bool ok = false;
  Registry registry;
  std::size_t line = 0;
  std::string problem;
};

// Reads a registry text. Lines end in LF or CR LF; empty lines are skipped; a
// hex(1) list may go on over lines ending in ",\". An empty text is an empty
// registry. A key or a value listed twice is a problem.
RegistryParse ParseRegistryText(std::string_view text);

// Writes `registry` as a text that ParseRegistryText reads back unchanged.
// Lines end in LF.
std::string FormatRegistryText(const Registry& registry);
