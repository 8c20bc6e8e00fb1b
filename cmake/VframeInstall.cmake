# Installation: libraries, public headers (keeping the source layout), a CMake
# package (find_package(vframe) -> vframe::vframe) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS vframe ZT_Image EXPORT vframeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(vframe_inc ${CMAKE_INSTALL_INCLUDEDIR}/vframe)
install(FILES MacVersion/MacVersion.h DESTINATION ${vframe_inc}/MacVersion)
install(FILES
  Modules/transforms/vframe.h
  Modules/transforms/vframe_common.h
  Modules/transforms/instrset_detect.h
  Modules/transforms/DataProcess_Resize.h
  Modules/transforms/DataProcess_Rotate.h
  Modules/transforms/DataProcess_Flip.h
  DESTINATION ${vframe_inc}/Modules/transforms)
install(FILES Modules/transforms/CPU/cpu.h DESTINATION ${vframe_inc}/Modules/transforms/CPU)
install(FILES Modules/transforms/ImageResize/ImageResize.h
  DESTINATION ${vframe_inc}/Modules/transforms/ImageResize)
install(FILES
  Modules/transforms/thread_Parallel/WorkThreadPool.h
  Modules/transforms/thread_Parallel/MultiThread_Resize.h
  Modules/transforms/thread_Parallel/MultiThread_Rotate.h
  DESTINATION ${vframe_inc}/Modules/transforms/thread_Parallel)

set(vframe_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vframe)
install(EXPORT vframeTargets NAMESPACE vframe:: DESTINATION ${vframe_cmake_dir})
configure_package_config_file(cmake/vframeConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/vframeConfig.cmake INSTALL_DESTINATION ${vframe_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vframeConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vframeConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/vframeConfigVersion.cmake DESTINATION ${vframe_cmake_dir})

file(RELATIVE_PATH VFRAME_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" VFRAME_PC_TO_PREFIX "${VFRAME_PC_TO_PREFIX}")
configure_file(cmake/vframe.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vframe.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vframe.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
