# vesk_library(NAME [QT] DEPS ...): one static library per source folder, built from every
# .cpp in that folder, so adding a file needs no build change.
function(vesk_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources MATCHES "\\.cpp")
        # A folder that has only headers so far: an interface library keeps its users linking.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    vesk_rerun_moc_on_new_files(${name} "${sources}")
endfunction()

# With Ninja, a header added to a folder after the first build is picked up by the glob but
# not by moc (its step depends only on the headers it saw last time), and the build then fails
# at link time with missing signals and vtables. When the folder's list of sources changes,
# removing moc's stamp makes it run again.
function(vesk_rerun_moc_on_new_files target sources)
    set(listing_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${listing_file})
        file(READ ${listing_file} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE ${listing_file} "${sources}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# vesk_test(NAME LABEL label [GUI] [RESOURCE_LOCK name] DEPS ...): one test executable from every
# .cpp in the current folder, registered test by test with CTest. The shared test main isolates
# user folders; with GUI it runs the tests under a QGuiApplication on the X display (clipboard).
# Tests that share a RESOURCE_LOCK never run at the same time (such as those that press keys on
# the test desktop).
function(vesk_test name)
    cmake_parse_arguments(ARG "GUI" "LABEL;RESOURCE_LOCK" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE vesk_test_support_gui ${ARG_DEPS})
    else()
        target_link_libraries(${name} PRIVATE vesk_test_support ${ARG_DEPS})
    endif()
    vesk_rerun_moc_on_new_files(${name} "${sources}")
    set(properties LABELS "${ARG_LABEL}")
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()
