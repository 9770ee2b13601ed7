// What a name stands for: a file, a folder, or neither (GetFileAttributesA).
#pragma once

// True when `name` names a file, not a folder.
bool FileIsThere(const char* name);

// True when `name` names a folder.
bool IsFolder(const char* name);
