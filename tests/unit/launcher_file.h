// What a first pass writes into both launcher configuration files.
#pragma once

#include <string>

inline const std::string kLauncherFile =
    "RUN = . ef95.dat\r\n"
    "\r\n"
    "SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\r\n"
    "SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI\r\n";
