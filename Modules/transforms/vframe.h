// Everything libvframe exports.
#ifndef VFRAME_H
#define VFRAME_H

#include "vframe_common.h"
#include "CPU/cpu.h"
#include "instrset_detect.h"
#include "../../MacVersion/MacVersion.h"
#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "DataProcess_Flip.h"
#include "ImageResize/ImageResize.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "thread_Parallel/MultiThread_Resize.h"
#include "thread_Parallel/MultiThread_Rotate.h"

#endif  // VFRAME_H
