// The last stage of the pass: the launcher configuration files and the setup tool.
#pragma once

// Builds the master "_EF95.LCF" once, replaces the live copy "EF95.LCF" and
// starts "KNXSETUP.EXE", all as interpreter commands; the rename that
// publishes the master is left out while "_EF95.LCH" is there and does not
// hold the whole master. False when the copy was left out: the live copy
// could not be deleted and is kept as it was. `setupFailed` is set when the
// start of the setup tool failed; the other commands' results are ignored.
bool PrepareLauncherConfig(bool& setupFailed);
