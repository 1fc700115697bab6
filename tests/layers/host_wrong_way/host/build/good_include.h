// The build room may read texts.
#include "host/text/place_texts.h"
