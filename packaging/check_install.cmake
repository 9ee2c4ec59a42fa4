# Installs the build into a fresh prefix and checks that every file is where the desktop looks
# for it. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/corvane share/applications/corvane.desktop share/mime/packages/corvane.xml
             share/icons/hicolor/scalable/apps/corvane.svg
             share/icons/hicolor/scalable/mimetypes/application-x-corvane-definition.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/corvane.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=corvane %f")
  message(FATAL_ERROR "the installed entry starts '${exec}'")
endif()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${PREFIX}/share/applications/corvane.desktop
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate rejects the desktop entry")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
