// Everything libvframe exports, for C++ (C programs include vframe_c.h).
// Installed as <vframe/vframe.h>; each family is also <vframe/NAME.h>:
//   vframe_common.h     IMG_PARAM, IMAGE_INTERPOLATION, the imaging library's calls
//   DataProcess_Resize.h, DataProcess_Rotate.h, DataProcess_Flip.h
//                       the YV12 entry points and their kernels
//   ImageResize.h       region resizes and rotations described by IMG_PARAM
//   MacVersion.h        GetMultiVersion
//   instrset_detect.h, cpu.h   the processor level and description
//   WorkThreadPool.h, MultiThread_Resize.h, MultiThread_Rotate.h
//                       the worker pool (SetThreadCount) and the band drivers
//   vframe_image.h      the plane calls: strided I420 / YV12 frames, result codes (C too)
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
#include "vframe_image.h"

#endif  // VFRAME_H
