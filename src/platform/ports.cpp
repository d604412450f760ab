// The ports are interfaces only; this unit gives the target its library.
#include "platform/ports.h"
