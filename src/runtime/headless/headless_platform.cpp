#include "runtime/headless/headless_platform.h"
