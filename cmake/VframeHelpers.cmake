# Warnings and sanitizers applied per target (no global flags).
function(vframe_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VFRAME_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${VFRAME_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${VFRAME_SANITIZE})
  endif()
endfunction()

# Sources of one folder, split by instruction set: files ending in _avx2.cpp,
# _ssse3.cpp or _sse41.cpp are compiled with that instruction set in an OBJECT
# library of their own; everything else is plain x86-64 (SSE2). The caller
# dispatches at run time, so the result still runs on any x86-64.
function(vframe_collect_sources dir out_plain out_avx2 out_ssse3 out_sse41)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(plain "")
  set(avx2 "")
  set(ssse3 "")
  set(sse41 "")
  foreach(f IN LISTS all)
    if(f MATCHES "_avx2\\.cpp$")
      list(APPEND avx2 ${f})
    elseif(f MATCHES "_ssse3\\.cpp$")
      list(APPEND ssse3 ${f})
    elseif(f MATCHES "_sse41\\.cpp$")
      list(APPEND sse41 ${f})
    else()
      list(APPEND plain ${f})
    endif()
  endforeach()
  set(${out_plain} ${plain} PARENT_SCOPE)
  set(${out_avx2} ${avx2} PARENT_SCOPE)
  set(${out_ssse3} ${ssse3} PARENT_SCOPE)
  set(${out_sse41} ${sse41} PARENT_SCOPE)
endfunction()

# Builds every folder's sources into OBJECT libraries: <name>_objs for the plain
# sources and <name>_<isa> for each instruction set, all with the include
# directories and definitions given. Sets <out_objects> to the object list.
function(vframe_add_objects name dir includes defs out_objects)
  vframe_collect_sources(${dir} plain avx2 ssse3 sse41)
  add_library(${name}_objs OBJECT ${plain})
  set(objects $<TARGET_OBJECTS:${name}_objs>)
  set(targets ${name}_objs)
  foreach(isa IN ITEMS avx2 ssse3 sse41)
    if(${isa})
      add_library(${name}_${isa} OBJECT ${${isa}})
      if(isa STREQUAL "avx2")
        target_compile_options(${name}_${isa} PRIVATE -mavx2)
      elseif(isa STREQUAL "ssse3")
        target_compile_options(${name}_${isa} PRIVATE -mssse3)
      else()
        target_compile_options(${name}_${isa} PRIVATE -msse4.1)
      endif()
      list(APPEND objects $<TARGET_OBJECTS:${name}_${isa}>)
      list(APPEND targets ${name}_${isa})
      # Every instruction-set object library, for the check of their symbols
      # (tests/isa_symbols).
      set_property(GLOBAL APPEND PROPERTY VFRAME_ISA_OBJECT_LIBRARIES ${name}_${isa})
    endif()
  endforeach()
  foreach(t IN LISTS targets)
    target_include_directories(${t} PRIVATE ${includes})
    target_compile_definitions(${t} PRIVATE ${defs})
    vframe_target_defaults(${t})
  endforeach()
  set(${out_objects} ${objects} PARENT_SCOPE)
endfunction()

# Shared libraries are linked with --no-undefined, except in clang sanitizer
# builds, where the sanitizer runtime is linked into the executables only.
set(VFRAME_NO_UNDEFINED -Wl,--no-undefined)
if(VFRAME_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VFRAME_NO_UNDEFINED "")
endif()
