option(VFRAME_WERROR "Treat compiler warnings as errors (-Werror) in every vframe target" OFF)

# Warnings and sanitizers applied per target (no global flags).
function(vframe_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VFRAME_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VFRAME_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${VFRAME_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${VFRAME_SANITIZE})
  endif()
endfunction()

# The instruction sets a source may be compiled for, beyond the x86-64
# baseline (SSE2), and the compiler flags of each.
set(VFRAME_ISAS AVX2 SSSE3 SSE41)
set(VFRAME_ISA_FLAGS_SSSE3 -mssse3)
set(VFRAME_ISA_FLAGS_SSE41 -msse4.1)
set(VFRAME_ISA_FLAGS_AVX2 -mavx2)

# vframe_add_objects(<name> OBJECTS <out-var>
#                    [INCLUDES dir...] [DEFINITIONS def...]
#                    SOURCES file... [AVX2 file...] [SSSE3 file...] [SSE41 file...])
# Builds OBJECT libraries: <name>_objs from SOURCES (plain x86-64) and
# <name>_<isa> from the sources listed under each instruction set, compiled
# with that set's flags. The list states each file's instruction set; file
# names ending in _avx2 and so on are only a convention. The caller dispatches
# at run time, so the result still runs on any x86-64. All of them get the
# include directories and definitions given; <out-var> is set to the objects.
function(vframe_add_objects name)
  cmake_parse_arguments(arg "" "OBJECTS" "INCLUDES;DEFINITIONS;SOURCES;${VFRAME_ISAS}" ${ARGN})
  if(NOT arg_OBJECTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "vframe_add_objects(${name}): OBJECTS and SOURCES are required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vframe_add_objects(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name}_objs OBJECT ${arg_SOURCES})
  set(objects $<TARGET_OBJECTS:${name}_objs>)
  set(targets ${name}_objs)
  foreach(isa IN LISTS VFRAME_ISAS)
    if(arg_${isa})
      string(TOLOWER ${isa} suffix)
      set(t ${name}_${suffix})
      add_library(${t} OBJECT ${arg_${isa}})
      target_compile_options(${t} PRIVATE ${VFRAME_ISA_FLAGS_${isa}})
      list(APPEND objects $<TARGET_OBJECTS:${t}>)
      list(APPEND targets ${t})
      # Every instruction-set object library, for the check of their symbols
      # (tests/isa_symbols).
      set_property(GLOBAL APPEND PROPERTY VFRAME_ISA_OBJECT_LIBRARIES ${t})
    endif()
  endforeach()
  foreach(t IN LISTS targets)
    target_include_directories(${t} PRIVATE ${arg_INCLUDES})
    target_compile_definitions(${t} PRIVATE ${arg_DEFINITIONS})
    vframe_target_defaults(${t})
  endforeach()
  set(${arg_OBJECTS} ${objects} PARENT_SCOPE)
endfunction()

# Shared libraries are linked with --no-undefined, except in clang sanitizer
# builds, where the sanitizer runtime is linked into the executables only.
set(VFRAME_NO_UNDEFINED -Wl,--no-undefined)
if(VFRAME_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VFRAME_NO_UNDEFINED "")
endif()
