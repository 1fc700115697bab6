// A storage header that reaches up to the boundary: the include direction
// check must refuse this tree.
#include "boundary/converter.h"
