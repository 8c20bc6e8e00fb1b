# Fails when an instruction-set object defines a symbol of vague linkage: a
# weak definition (nm types W, V), a unique global (u) or a COMDAT group.
# Inline functions and template instances compiled with -mssse3, -msse4.1 or
# -mavx2 come out that way, and the linker then keeps one copy for every
# caller: an AVX2 copy could end up in code that must run on any x86-64.
#   cmake -DNM=... -DREADELF=... -DCXXFILT=... -DOBJECTS_FILE=<one object a line>
#         [-DEXPECT=<name>|<name>...] -P check_isa_symbols.cmake
# With EXPECT (demangled names separated by |), the check passes only if every
# one of them is reported: the probe that shows the check catches what it should.
cmake_minimum_required(VERSION 3.16)

file(STRINGS ${OBJECTS_FILE} objects)
list(FILTER objects EXCLUDE REGEX "^[ \t]*$")
if(NOT objects)
  message(FATAL_ERROR "no instruction-set objects listed in ${OBJECTS_FILE}")
endif()

function(demangle name out)
  execute_process(COMMAND ${CXXFILT} ${name} OUTPUT_VARIABLE d OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${d}" PARENT_SCOPE)
endfunction()

set(found "")
set(report "")
foreach(obj IN LISTS objects)
  if(NOT EXISTS ${obj})
    message(FATAL_ERROR "missing object ${obj}: build the library first")
  endif()
  execute_process(COMMAND ${NM} --defined-only ${obj} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${obj}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *([WwVvu]) (.+)$")
      demangle("${CMAKE_MATCH_2}" name)
      list(APPEND found "${name}")
      string(APPEND report "\n  ${obj}: ${CMAKE_MATCH_1} ${name}")
    endif()
  endforeach()
  # COMDAT groups, named by their signature symbol.
  execute_process(COMMAND ${READELF} -g -W ${obj} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${obj}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^COMDAT group section \\[ *[0-9]+\\] `[^']*' \\[([^]]+)\\]")
      demangle("${CMAKE_MATCH_1}" name)
      list(APPEND found "${name}")
      string(APPEND report "\n  ${obj}: COMDAT group ${name}")
    endif()
  endforeach()
endforeach()

list(LENGTH objects n)
if(DEFINED EXPECT)
  string(REPLACE "|" ";" expected "${EXPECT}")
  set(missed "")
  foreach(name IN LISTS expected)
    list(FIND found "${name}" at)
    if(at EQUAL -1)
      list(APPEND missed "${name}")
    endif()
  endforeach()
  if(missed)
    string(REPLACE ";" "\n  " m "${missed}")
    message(FATAL_ERROR "the check missed:\n  ${m}\nit reported:${report}")
  endif()
  message(STATUS "caught every planted symbol:${report}")
elseif(found)
  message(FATAL_ERROR "symbols of vague linkage in instruction-set objects (give the helper "
                      "internal linkage: static inline, or an unnamed namespace inside the "
                      "unit's VFRAME_ISA namespace):${report}")
else()
  message(STATUS "${n} instruction-set objects, no symbol of vague linkage")
endif()
