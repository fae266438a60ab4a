# Fails when a file in a layer below the pages includes a widget or dialog header. Runs when the
# project is configured and as a test: cmake -DQV_ROOT=<source folder> -P CheckLayerIncludes.cmake
if(NOT QV_ROOT)
  get_filename_component(QV_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

set(QV_LOWER_LAYERS src/Engines src/Store src/Model src/Support src/ObjectStore)
# Qt's widget and GUI modules, and our own GUI side.
set(QV_GUI_INCLUDE
    "#[ \t]*include[ \t]*[<\"](QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QDialog|QMessageBox|QFileDialog|QAbstractButton|QPushButton|QComboBox|QColor|QPalette|Alerts\\.h|ButtonTitle\\.h)")

set(offenders "")
foreach(layer ${QV_LOWER_LAYERS})
  file(GLOB_RECURSE files ${QV_ROOT}/${layer}/*.h ${QV_ROOT}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "${QV_GUI_INCLUDE}")
    if(lines)
      file(RELATIVE_PATH name ${QV_ROOT} ${file})
      list(APPEND offenders "${name}: ${lines}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Widget or dialog headers below the pages:\n  ${text}")
endif()
