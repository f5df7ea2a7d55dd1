# driftmoor_library(NAME DEPS ... [SOURCES ...]): a static library of every .cpp in the current
# folder (main.cpp excepted), or of the SOURCES named. A folder with no sources yet becomes an
# interface library so that targets depending on it still configure.
function(driftmoor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# driftmoor_tests(FOLDER DEPS ...): one GoogleTest program per test folder, named after it
# (tests/game/model -> tests_game_model), registered with CTest test by test.
function(driftmoor_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" suffix ${folder})
  set(name tests_${suffix})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    DRIFTMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DRIFTMOOR_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # The software GL driver draws on the calling thread and keeps no shader cache (see
  # tests/graphics/OffscreenSurface.cpp). The leak scan at exit leaves thread-local storage out
  # (use_tls=0): under load, with the GL driver's threads gone, the scan still crashed now and
  # then in its walk of the thread-local ranges ("Tracer caught signal 11", a range at a small
  # bogus address) after the test had passed. Leaving TLS out can only report more, never less:
  # the whole suite passes so, as nothing is held by thread-local storage alone.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:use_tls=0;UBSAN_OPTIONS=print_stacktrace=1;XDG_CONFIG_HOME=;LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true")
endfunction()

# driftmoor_simulation_math_check(TARGET [FILES ...] [EXCLUDE ...]): the simulation's floats must
# come out the same on every machine, and the C library's transcendental functions differ in their
# last bits between versions and processors: the simulation and what it is built on or stepped
# with call framework/PortableMath instead. Before TARGET builds, scripts/check-simulation-math.sh
# lists every call of one of them in the current folder's .cpp and .h files (or in the FILES
# named, relative to the folder), less those named in EXCLUDE, and fails the build on one.
function(driftmoor_simulation_math_check target)
  cmake_parse_arguments(ARG "" "" "FILES;EXCLUDE" ${ARGN})
  if(ARG_FILES)
    list(TRANSFORM ARG_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM files ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_simulation_math.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/check-simulation-math.sh ${files}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-simulation-math.sh ${files}
    COMMENT "Checking that ${target} calls no C library transcendental function"
    VERBATIM)
  add_custom_target(${target}_simulation_math_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_simulation_math_check)
endfunction()
