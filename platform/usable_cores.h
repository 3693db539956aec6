// How many cores the process may run on.
#pragma once

// The cores of the process's CPU affinity (what taskset or a container allows it), not the
// machine's count; at least 1.
int UsableCores();
