// The library's exported entry points.
#include "kernel/KalviInterface.h"
