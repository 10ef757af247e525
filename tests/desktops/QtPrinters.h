#pragma once

// QString printing for test failures lives with the shared test helpers.
#include "support/TestEnvironment.h"
