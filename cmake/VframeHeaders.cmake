# The public headers as consumers see them: one folder, <prefix>/include/vframe,
# included as <vframe/vframe.h> (everything), <vframe/vframe_c.h> (the C entry
# points) or <vframe/<family>.h>, with -I<prefix>/include only.
#
# The source keeps its folders. At configure time every public header is
# copied into ${VFRAME_STAGED_INCLUDE_DIR}/vframe with the folder part dropped
# from its includes of other public headers ("../vframe_common.h" becomes
# "vframe_common.h"); the build tree's consumers and the install use that copy.
# A quoted include of a header that is not public stops the configure.
set(VFRAME_PUBLIC_HEADERS
  Modules/transforms/vframe.h
  Modules/transforms/vframe_c.h
  Modules/transforms/vframe_common.h
  Modules/transforms/vframe_image.h
  Modules/transforms/instrset_detect.h
  Modules/transforms/DataProcess_Resize.h
  Modules/transforms/DataProcess_Rotate.h
  Modules/transforms/DataProcess_Flip.h
  Modules/transforms/CPU/cpu.h
  Modules/transforms/ImageResize/ImageResize.h
  Modules/transforms/thread_Parallel/WorkThreadPool.h
  Modules/transforms/thread_Parallel/MultiThread_Resize.h
  Modules/transforms/thread_Parallel/MultiThread_Rotate.h
  MacVersion/MacVersion.h)
set(VFRAME_STAGED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)

function(vframe_stage_headers)
  set(sources "")
  set(names "")
  foreach(h IN LISTS VFRAME_PUBLIC_HEADERS)
    get_filename_component(full ${PROJECT_SOURCE_DIR}/${h} ABSOLUTE)
    get_filename_component(name ${h} NAME)
    if(name IN_LIST names)
      message(FATAL_ERROR "two public headers named ${name}")
    endif()
    list(APPEND sources ${full})
    list(APPEND names ${name})
  endforeach()

  set(staged "")
  foreach(full IN LISTS sources)
    get_filename_component(dir ${full} DIRECTORY)
    get_filename_component(name ${full} NAME)
    file(READ ${full} text)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" path "${line}")
      get_filename_component(target ${dir}/${path} ABSOLUTE)
      if(NOT target IN_LIST sources)
        message(FATAL_ERROR "public header ${full} includes \"${path}\", which is not public")
      endif()
      get_filename_component(target_name ${target} NAME)
      string(REPLACE "${line}" "#include \"${target_name}\"" text "${text}")
    endforeach()
    set(out ${VFRAME_STAGED_INCLUDE_DIR}/vframe/${name})
    set(old "")
    if(EXISTS ${out})
      file(READ ${out} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${out} "${text}")
    endif()
    list(APPEND staged ${out})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${full})
  endforeach()
  set(VFRAME_STAGED_HEADERS ${staged} PARENT_SCOPE)
endfunction()
vframe_stage_headers()
