// A text rule that reaches up into a front end: the check must refuse it.
#include "tools/qvx/exit_status.h"
