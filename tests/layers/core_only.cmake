# The core builds with Qt Core alone and reads no header of Qt GUI, Qt Widgets, xcb or X11: the
# libraries that need no window system are configured in a build of their own (TARNIVO_CORE_ONLY,
# where Qt's GUI and Widgets packages are not even looked for) and built, and then every header each
# of their sources read, as the compiler listed them, is checked.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCXX=... -DNINJA=... -P core_only.cmake
foreach(var SOURCE_DIR BUILD_DIR CXX NINJA)
    if(NOT ${var})
        message(FATAL_ERROR "core_only.cmake: ${var} not given")
    endif()
endforeach()

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DTARNIVO_CORE_ONLY=ON -DTARNIVO_X11=OFF -DBUILD_TESTING=OFF -DTARNIVO_BENCH=OFF
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the core-only build does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the core does not build with Qt Core alone")
endif()

# The libraries the windowless parts of the program and the fuzz targets link.
set(libraries tarnivo_common tarnivo_settings tarnivo_sheet_core tarnivo_web_input)
foreach(library IN LISTS libraries)
    file(GLOB_RECURSE found ${BUILD_DIR}/lib${library}.a)
    if(NOT found)
        message(FATAL_ERROR "the core-only build made no ${library}")
    endif()
endforeach()

execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps OUTPUT_VARIABLE deps RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT deps MATCHES "NumberText\\.cpp")
    message(FATAL_ERROR "no header list from the core-only build")
endif()
string(REGEX MATCHALL "[^\n]*/(QtGui|QtWidgets|QtOpenGL|xcb|X11)/[^\n]*" windowed "${deps}")
if(windowed)
    list(JOIN windowed "\n" windowed)
    message(FATAL_ERROR "the core reads window-system headers:\n${windowed}")
endif()
message(STATUS "the core builds with Qt Core alone and reads no window-system header")
