# The foundation (and later the data model) is compiled twice: the newer variant of the first
# engine build and the older one of the second build, the front and the test driver. A variant is
# chosen by the include directory that supplies build_variant.h, never by a run-time flag.
set(NTDS_VARIANTS new old)

# ntds_add_variant_library(NAME SOURCES <files...> [NEW_ONLY <files...>] [DEPENDS <base names...>]
#                          [LINK <plain targets...>])
# makes NAME_new and NAME_old static PIC libraries; DEPENDS names other variant libraries by base
# name and links the matching variant of each.
function(ntds_add_variant_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;NEW_ONLY;DEPENDS;LINK" ${ARGN})
  foreach(variant IN LISTS NTDS_VARIANTS)
    set(target ${name}_${variant})
    set(sources ${ARG_SOURCES})
    if(variant STREQUAL "new")
      list(APPEND sources ${ARG_NEW_ONLY})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC
      ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/foundation/variant/${variant})
    foreach(dep IN LISTS ARG_DEPENDS)
      target_link_libraries(${target} PUBLIC ${dep}_${variant})
    endforeach()
    if(ARG_LINK)
      target_link_libraries(${target} PUBLIC ${ARG_LINK})
    endif()
  endforeach()
endfunction()

# ntds_add_variant_test(NAME SOURCES <files...> [NEW_ONLY <files...>] DEPENDS <base names...>)
# makes one GoogleTest program per variant; its tests are listed in CTest as new.* and old.*.
function(ntds_add_variant_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;NEW_ONLY;DEPENDS;LINK" ${ARGN})
  foreach(variant IN LISTS NTDS_VARIANTS)
    set(target ${name}_${variant})
    set(sources ${ARG_SOURCES})
    if(variant STREQUAL "new")
      list(APPEND sources ${ARG_NEW_ONLY})
    endif()
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    foreach(dep IN LISTS ARG_DEPENDS)
      target_link_libraries(${target} PRIVATE ${dep}_${variant})
    endforeach()
    target_link_libraries(${target} PRIVATE test_support ${ARG_LINK} GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE
      NTDS_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      NTDS_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target} TEST_PREFIX "${variant}." DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
