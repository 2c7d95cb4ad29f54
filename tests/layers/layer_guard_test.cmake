# cmake -DSOURCE=repo -DWORK=scratch -DGENERATOR=gen -DCXX=compiler -P layer_guard_test.cmake
#
# The layers' guard, shown to fire. src/ and cmake/ are copied to a scratch folder under a root of
# their own, and each case below breaks the copy once: an include that climbs (quoted, in angle
# brackets, in a folder's header, through ..) must stop the build of the target's include check,
# and a link that climbs or goes across must stop the configuration; each with the message naming
# the file that did it. The copy untouched configures and passes every check, so a case that fails
# fails for its own edit.
cmake_minimum_required(VERSION 3.20)

set(copy ${WORK}/copy)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/src ${SOURCE}/cmake DESTINATION ${copy})
file(WRITE ${copy}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.20)
project(duvlog VERSION 0.0.0 LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
add_subdirectory(src)
]=])

set(failures 0)
macro(fail what)
  message(SEND_ERROR "${what}")
  math(EXPR failures "${failures} + 1")
endmacro()

function(run out_rc out_text)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

function(configure out_rc out_text)
  run(rc text ${CMAKE_COMMAND} -S ${copy} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX})
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# The include checks of the targets the cases break.
set(checks duv_core_layers duv_logstore_layers duv_terminal_text_layers)
function(build_checks out_rc out_text)
  run(rc text ${CMAKE_COMMAND} --build ${build} --target ${checks})
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

configure(rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the untouched copy does not configure:\n${text}")
endif()
build_checks(rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the untouched copy fails its include checks:\n${text}")
endif()

# name | file in the copy | the line put at its top (an include) or the link added (a link) | what
# must stop: the build of the include checks or the configuration | the message's words (besides
# the file)
set(cases
  "quoted include up a layer|src/logstore/log_store.cpp|#include \"screen/console.h\"|build|screen/console.h"
  "angle-bracket include up a layer|src/logstore/log_store.cpp|#include <screen/console.h>|build|<screen/console.h>"
  "a folder's header including up|src/logstore/record_fields.h|#include \"listing/list_whole_log.h\"|build|listing/list_whole_log.h"
  "the pure terminal text including the curses adapter|src/terminal_text/palette.cpp|#include \"terminal/terminal.h\"|build|terminal/terminal.h"
  "an include climbing with ..|src/core/text.cpp|#include \"core/../screen/console.h\"|build|climb with \\.\\."
  "a header-only library including up|src/context/context.h|#include \"screen/console.h\"|configure|screen/console.h"
  "a link up a layer|src/logstore/CMakeLists.txt|duv_logstore duv_screen|configure|links duv_screen"
  "a link across one rank|src/search/CMakeLists.txt|duv_search duv_entry|configure|links duv_entry"
  "a link to the top|src/core/CMakeLists.txt|duv_core duv_shell|configure|links duv_shell")

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 edit)
  list(GET parts 3 stage)
  list(GET parts 4 words)
  file(READ ${copy}/${file} original)
  if(edit MATCHES "^#include")
    file(WRITE ${copy}/${file} "${edit}\n${original}")
  else()
    string(REPLACE " " ";" link "${edit}")
    list(GET link 0 target)
    list(GET link 1 library)
    file(WRITE ${copy}/${file} "${original}\ntarget_link_libraries(${target} PUBLIC ${library})\n")
  endif()
  if(stage STREQUAL "build")
    build_checks(rc text)
  else()
    configure(rc text)
  endif()
  file(WRITE ${copy}/${file} "${original}")
  # CMake wraps its messages at blanks; the words are looked for with any run of blanks between.
  string(REGEX REPLACE "[ \t\n]+" " " flat "${text}")
  if(rc EQUAL 0)
    fail("${name}: the ${stage} went through")
  elseif(NOT flat MATCHES "${copy}/${file}")
    fail("${name}: the ${stage} failed without naming ${file}:\n${text}")
  elseif(NOT flat MATCHES "${words}")
    fail("${name}: the ${stage} failed without saying '${words}':\n${text}")
  else()
    message(STATUS "${name}: stopped at ${stage}, naming ${file}")
  endif()
endforeach()

# Every edit undone, the copy is whole again.
configure(rc text)
if(rc EQUAL 0)
  build_checks(rc text)
endif()
if(NOT rc EQUAL 0)
  fail("the copy with every edit undone does not pass:\n${text}")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the guard's cases did not stop as they should")
endif()
file(REMOVE_RECURSE ${WORK})
