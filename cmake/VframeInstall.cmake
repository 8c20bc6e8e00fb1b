# Installation: the libraries, the public headers in <prefix>/include/vframe,
# a CMake package (find_package(vframe) -> vframe::vframe) and a pkg-config
# file. The installed tree can be moved: run paths, the package files and the
# .pc file all find their neighbours relative to where they lie.
include(CMakePackageConfigHelpers)

# Run paths relative to the installed file. libvframe finds libZT_Image beside
# it; the tool finds the libraries from its bin folder, the path between the two
# computed from the install folders.
file(RELATIVE_PATH vframe_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(vframe PROPERTIES INSTALL_RPATH "$ORIGIN")
if(TARGET vframe_tool)
  set_target_properties(vframe_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${vframe_bin_to_lib}")
endif()

install(TARGETS vframe ZT_Image EXPORT vframeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VFRAME_STAGED_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vframe)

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
