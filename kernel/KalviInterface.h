// The kernel's binary interface, shared by libKalvi.so and the program that
// loads it: records, constants and the callback type, no routines.
#pragma once
