# The foundation (and later the data model) is compiled twice: the newer variant of the first
# engine build and the older one of the second build, the front and the test driver. A variant is
# chosen by the include directory that supplies build_variant.h, never by a run-time flag.
set(NTDS_VARIANTS new old)

# The variant's sources from the caller's parsed arguments: SOURCES, plus NEW_ONLY for "new".
macro(_ntds_variant_sources variant)
  set(sources ${ARG_SOURCES})
  if("${variant}" STREQUAL "new")
    list(APPEND sources ${ARG_NEW_ONLY})
  endif()
endmacro()

# Links the matching variant of each variant library named by base name.
function(_ntds_link_variant_dependencies target scope variant)
  foreach(dependency IN LISTS ARGN)
    target_link_libraries(${target} ${scope} ${dependency}_${variant})
  endforeach()
endfunction()

# ntds_add_variant_library(NAME SOURCES <files...> [NEW_ONLY <files...>] [DEPENDS <base names...>]
#                          [LINK <plain targets...>])
# makes NAME_new and NAME_old static PIC libraries; DEPENDS names other variant libraries by base
# name and links the matching variant of each.
function(ntds_add_variant_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;NEW_ONLY;DEPENDS;LINK" ${ARGN})
  foreach(variant IN LISTS NTDS_VARIANTS)
    set(target ${name}_${variant})
    _ntds_variant_sources(${variant})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC
      ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/foundation/variant/${variant})
    _ntds_link_variant_dependencies(${target} PUBLIC ${variant} ${ARG_DEPENDS})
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
    _ntds_variant_sources(${variant})
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    _ntds_link_variant_dependencies(${target} PRIVATE ${variant} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE test_support ${ARG_LINK} GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE
      NTDS_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      NTDS_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target} TEST_PREFIX "${variant}." DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
