// A lock that processes take in the current folder, so that they run there one
// at a time: an open without sharing of a lock file.
#pragma once

// Takes the lock: opens (creating it if needed) the file `name` of the current
// folder without sharing, waiting while another process holds it. False, and
// nothing held, when the file can't be opened for any other reason.
bool TakeFolderLock(const char* name);

// Closes and deletes the lock file when the lock is held; outcomes ignored.
void ReleaseFolderLock();
