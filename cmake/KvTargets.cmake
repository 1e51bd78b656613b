# One static library per code folder, its sources found by glob so that adding a
# file needs no edit here; one GoogleTest executable per test folder.
include(GoogleTest)

set(KV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(KV_WERROR)
    list(APPEND KV_WARNINGS -Werror)
endif()

# When a target's globbed source list changes (a merge or a new file), moc's stamp is dropped so
# that it runs again: an incremental build would otherwise miss a new header's meta-object.
function(kv_restamp_moc_on_new_sources target)
    string(JOIN "\n" source_list ${ARGN})
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(old_list "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old_list)
    endif()
    if(NOT old_list STREQUAL source_list)
        file(WRITE ${list_file} "${source_list}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# kv_library(<target> [DEPS <targets>...])  sources: every .cpp/.h below this folder, except in a
# subfolder with a CMakeLists.txt of its own (a library of its own).
function(kv_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER srcs EXCLUDE REGEX "/fuzz/")
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list_file ${own_lists})
        get_filename_component(sub ${list_file} DIRECTORY)
        string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" sub_regex "${sub}")
        list(FILTER srcs EXCLUDE REGEX "^${sub_regex}/")
    endforeach()
    set(cpps ${srcs})
    list(FILTER cpps INCLUDE REGEX "\\.cpp$")
    if(NOT cpps)
        # A folder of headers only so far: an empty unit keeps it a normal library.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${stub} "// no sources yet\n")
        list(APPEND srcs ${stub})
    endif()
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    kv_restamp_moc_on_new_sources(${target} ${srcs})
endfunction()

# kv_tests(<name> [DEPS <targets>...])  sources: every .cpp in this folder plus the shared main.
function(kv_tests name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT srcs)
        return()
    endif()
    set(target test_${name})
    add_executable(${target} ${srcs} ${PROJECT_SOURCE_DIR}/tests/common/test_main.cpp)
    kv_restamp_moc_on_new_sources(${target} ${srcs})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} kv_platform_common GTest::gtest GTest::gmock Qt6::Gui)
    target_compile_definitions(${target} PRIVATE KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                               KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
