#include "vframe_image.h"
