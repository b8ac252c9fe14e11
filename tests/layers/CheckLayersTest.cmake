# Runs CheckLayers.cmake on small trees of one planted include each and
# checks that it accepts the allowed ones and refuses the others:
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK_DIR=<scratch folder> -P CheckLayersTest.cmake
#
# Each case: <expected result>|<layer of the file>|<include line>
set(cases
  "fail|script|#include <QString>"
  "fail|engine3d|#  include <QtGui/QImage>"
  "fail|curves|#include <qglobal.h>"
  "fail|app|#include <QWidget>"
  "fail|script|#include \"platform/Window.h\""
  "fail|engine3d|#include \"curves/Curve.h\""
  "fail|platform|#include \"curves/Curve.h\""
  "fail|curves|#include \"plot2d/PlotMapping.h\""
  "fail|plot2d|#include \"view3d/Plot3DWnd.h\""
  "fail|view3d|#include \"app/MainDialog.h\""
  "fail|resources|#include \"app/MainDialog.h\""
  "fail|app|#include \"cli/HeadlessShell.h\""
  "fail|script|#include \"ScriptMachine.h\""
  "fail|app|#include \"../platform/Window.h\""
  "fail|app|#include <platform/Window.h>"
  "pass|platform|#include <QWidget>"
  "pass|platform|#include \"engine3d/PixelFormat.h\""
  "pass|script|#include <queue>"
  "pass|script|#include \"script/ScriptCodes.h\""
  "pass|curves|#include \"script/ScriptMachine.h\""
  "pass|view3d|#include \"plot2d/PlotMapping.h\""
  "pass|app|#include \"resources/ResourceIds.h\""
  "pass|cli|#include \"app/MainDialog.h\""
  "pass|cli|// #include <QWidget> in a comment")

set(failures "")
set(index 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 expected)
  list(GET fields 1 layer)
  list(GET fields 2 line)
  set(tree "${WORK_DIR}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  # Every layer holds a clean file, so only the planted line can fail.
  file(WRITE "${tree}/script/Clean.h" "#include <cmath>\n")
  file(WRITE "${tree}/${layer}/Planted.cpp" "#include <cstdio>\n${line}\nint Planted();\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    set(actual pass)
  else()
    set(actual fail)
  endif()
  if(NOT actual STREQUAL expected)
    list(APPEND failures "case ${index} (${layer}: ${line}): expected ${expected}, got ${actual}\n${out}")
  endif()
  file(REMOVE_RECURSE "${tree}")
  math(EXPR index "${index} + 1")
endforeach()

# A folder that holds no sources is an error, not a clean tree.
file(MAKE_DIRECTORY "${WORK_DIR}/empty")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK_DIR}/empty -P "${CHECK}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  list(APPEND failures "an empty tree passed")
endif()
file(REMOVE_RECURSE "${WORK_DIR}/empty")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
