// The ports are interfaces only; this unit gives the target its library.
#include "core/base/ports.h"
