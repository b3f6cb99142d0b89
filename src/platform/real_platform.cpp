// Placeholder until the real platform is built.
#include "platform/real_platform.h"
