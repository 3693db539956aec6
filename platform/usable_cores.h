// How many cores the process may run on, and how many files it may hold open.
#pragma once

// The cores of the process's CPU affinity (what taskset or a container allows it), not the
// machine's count; at least 1.
int UsableCores();

// How many files the process may hold open at once (the soft limit of ulimit -n); at least 1.
int OpenFileLimit();
