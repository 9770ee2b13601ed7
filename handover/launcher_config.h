// The last stage of the pass: the launcher configuration files and the setup tool.
#pragma once

enum class LiveCopy {
  Replaced,        // deleted and copied afresh from the master
  Kept,            // del could not remove it: kept as it was, not copied over
  FolderInTheWay,  // a launcher name is a folder's: neither deleted nor copied onto
};

struct LauncherOutcome {
  LiveCopy live;
  const char* folder;  // FolderInTheWay: the launcher name the folder has
  bool setupFailed;    // the start of the setup tool failed
};

// Builds the master "_EF95.LCF" once, replaces the live copy "EF95.LCF" and
// starts "KNXSETUP.EXE", all as interpreter commands; the rename that
// publishes the master is left out while "_EF95.LCH" is there and is not the
// whole master, flushed. Says what became of the live copy and whether the
// start of the setup tool failed; the other commands' results are ignored.
LauncherOutcome PrepareLauncherConfig();
