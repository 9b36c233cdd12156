#pragma once
// The error service's windows: an alert box for the alert modes and the "ZT Error Window" list
// for the browser modes.

// Installs them as the error service's sinks where the program has installed none of its own,
// keeping the program's. The first zt_Window made in a process calls it.
void installWindowReportSinks();
