// Small helpers for tests that work on files in a temporary folder.
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
