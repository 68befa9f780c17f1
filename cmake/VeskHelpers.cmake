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

# Compile-time helpers. A clean build of vesk is mostly the same Qt and standard headers parsed
# again for every file; a precompiled header parses them once per set of compile flags, and a
# unity build compiles a library's files a few at a time, so each batch pays for its headers once.
option(VESK_UNITY_BUILD "Compile each library's files in batches (unity build)" ON)
# Names private to a file (anonymous namespaces, statics, macros) must be unique within its
# library: -DVESK_UNITY_BATCH_SIZE=0 compiles each library as one file and shows every clash.
set(VESK_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of a unity build (0: one per library)")

# The headers most of the libraries' files include: the standard library, Qt Core, and for the
# windows Qt Widgets. Only headers every library may use: desktop system headers (X11, GLib...)
# stay in the files that need them, since their macros (None, Bool, signals...) would leak into all.
set(VESK_PRECOMPILED_STD
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <functional> <memory> <mutex>
    <optional> <span> <string> <string_view> <utility> <variant> <vector>)
set(VESK_PRECOMPILED_QT_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QLocale> <QObject> <QPointer>
    <QRegularExpression> <QSet> <QStandardPaths> <QString> <QStringList> <QTimer> <QUuid>
    <QVariant>)
set(VESK_PRECOMPILED_QT_WIDGETS
    <QApplication> <QCheckBox> <QColor> <QComboBox> <QGuiApplication> <QHBoxLayout> <QIcon>
    <QLabel> <QLineEdit> <QPainter> <QPainterPath> <QPushButton> <QScreen> <QTextStream>
    <QToolButton> <QVBoxLayout> <QWidget>)

# vesk_build_faster(TARGET [PRECOMPILE header... | PRECOMPILE_FROM other] [UNITY]): gives TARGET
# precompiled headers of its own or reuses those of OTHER (whose compile flags and definitions
# TARGET must share: other definitions may be added, none taken away), and with UNITY compiles it
# as a unity build when VESK_UNITY_BUILD is on. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns the
# precompiled headers off.
function(vesk_build_faster target)
    cmake_parse_arguments(ARG "UNITY" "PRECOMPILE_FROM" "PRECOMPILE" ${ARGN})
    if(ARG_PRECOMPILE)
        # C++ only: the C files some libraries generate (wayland-scanner's) keep compiling plainly.
        # <Header> becomes $<$<COMPILE_LANGUAGE:CXX>:<Header$<ANGLE-R>>.
        list(TRANSFORM ARG_PRECOMPILE REPLACE "^(<.*)>$" "$<$<COMPILE_LANGUAGE:CXX>:\\1$<ANGLE-R>>")
        target_precompile_headers(${target} PRIVATE ${ARG_PRECOMPILE})
    elseif(ARG_PRECOMPILE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_PRECOMPILE_FROM})
    endif()
    if(ARG_UNITY AND VESK_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${VESK_UNITY_BATCH_SIZE})
    endif()
endfunction()
