# cmake -DTARGET=name -DALLOWED=a,b -DFILES=f1,f2 -DSTAMP=file -P check_includes.cmake
#
# Fails when one of FILES includes a header of the program ("x/y.h") whose first part is not in
# ALLOWED: the layer's own folder and the folders of the libraries it links. System headers
# (<...>) are not looked at.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" FILES "${FILES}")
set(bad "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "/.*" "" root "${header}")
    if(NOT root IN_LIST ALLOWED)
      string(APPEND bad "\n  ${file}: #include \"${header}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" " " allowed "${ALLOWED}")
  message(FATAL_ERROR "${TARGET} may include only from ${allowed} (its own folder and what it links):${bad}")
endif()
file(WRITE "${STAMP}" "")
