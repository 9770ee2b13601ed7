// The registry file on disk: where it lives, reading it, and changing it so
// that readers and other writers only ever see a whole file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "registry.h"

// The registry file: $HANDOVER_REGISTRY when set and not empty, else
// handover/registry.reg in $XDG_DATA_HOME (when absolute) or in
// $HOME/.local/share. False, with `problem` set, when neither can be had.
bool RegistryFilePath(std::string& path, std::string& problem);

// Reads the registry at `path` under a shared lock. A missing file (or
// folder) is an empty registry. False, with `problem` naming the file (and
// the line, for a text that cannot be read as a registry), on failure.
bool LoadRegistry(const std::string& path, Registry& registry, std::string& problem);

// What reg.exe says where it may not write the registry: on Windows, a write
// under HKEY_LOCAL_MACHINE without administrator rights.
constexpr std::string_view kAccessDenied = "ERROR: Access is denied.";

// Under an exclusive lock: reads the registry at `path` (creating its folder
// when missing), lets `change` alter it and puts the result in place through
// a new file, fsync and rename. When `change` returns false (its `problem`
// set) or any step fails, the file stays as it was and false is returned;
// `problem` is kAccessDenied where the user may not write the file, or create
// it in its folder.
bool ChangeRegistry(const std::string& path,
                    const std::function<bool(Registry&, std::string&)>& change,
                    std::string& problem);
