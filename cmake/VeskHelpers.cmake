# vesk_library(NAME SOURCES file... [PUBLIC dep...] [PRIVATE dep...]): one static library per
# source folder, from the files it lists (headers included, so moc sees every QObject). A listed
# file that does not exist stops the configuration. Dependencies are PRIVATE unless the
# library's own headers need them.
function(vesk_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    vesk_absolute_sources(sources ${ARG_SOURCES})
    if(NOT sources MATCHES "\\.cpp")
        # Only headers so far: an interface library keeps its users linking.
        add_library(${name} INTERFACE ${sources})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# vesk_test(NAME LABEL label [GUI|WIDGETS] [RESOURCE_LOCK name] [ENVIRONMENT VAR=value...]
# SOURCES file... DEPS dep...): one test
# executable, registered test by test with CTest. The shared test main isolates the user's
# folders; with GUI it runs the tests under a QGuiApplication on the X display (clipboard), with
# WIDGETS under a QApplication on the offscreen platform (windows). Tests
# that share a RESOURCE_LOCK never run at the same time (such as those that press keys on the
# test desktop). ENVIRONMENT sets variables for the test runs (QT_QPA_PLATFORM=xcb: the widget
# tests that need the real X server).
function(vesk_test name)
    cmake_parse_arguments(ARG "GUI;WIDGETS" "LABEL;RESOURCE_LOCK" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
    vesk_absolute_sources(sources ${ARG_SOURCES})
    add_executable(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE vesk_test_support_gui ${ARG_DEPS})
    elseif(ARG_WIDGETS)
        target_link_libraries(${name} PRIVATE vesk_test_support_widgets ${ARG_DEPS})
    else()
        target_link_libraries(${name} PRIVATE vesk_test_support ${ARG_DEPS})
    endif()
    set(properties LABELS "${ARG_LABEL}")
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    if(ARG_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()

# Sources as absolute paths (other folders, such as the fuzz targets, reuse a library's list);
# a missing file is an error, never silently skipped.
function(vesk_absolute_sources out)
    set(result "")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: listed source ${file} does not exist")
        endif()
        list(APPEND result ${path})
    endforeach()
    if(NOT result)
        message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: no sources listed")
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()
