# The double-precision half of the deken package (cmake -P, run by the deken
# target): configures the double build BUILD when it is not configured yet,
# builds its modules (and, given a double libpd, the double host
# tests/orvex_outputs that the package test loads the classes in), and
# installs its Pd files into the staging prefix STAGE beside the single ones.
#   -DSOURCE=<source> -DBUILD=<double build> -DFAMILIES=<a;b> -DBUILD_TYPE=<type>
#   -DLIBPD=<double libpd or empty> -DSTAGE=<prefix>
set(targets orvex_modules)
if(NOT EXISTS "${BUILD}/CMakeCache.txt")
  set(host_options -DORVEX_TESTS=OFF)
  if(LIBPD)
    set(host_options "-DORVEX_LIBPD=${LIBPD}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BUILD}" -DORVEX_DOUBLE=ON
      -DORVEX_TOOLS=OFF "-DORVEX_FAMILIES=${FAMILIES}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
      ${host_options}
    RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "deken: configuring the double-precision build in ${BUILD} failed")
  endif()
endif()
file(STRINGS "${BUILD}/CMakeCache.txt" double_on REGEX "^ORVEX_DOUBLE:BOOL=ON$")
if(NOT double_on)
  message(FATAL_ERROR "deken: ${BUILD} is not a double-precision build (ORVEX_DOUBLE)")
endif()
file(STRINGS "${BUILD}/CMakeCache.txt" libpd_set REGEX "^ORVEX_LIBPD:FILEPATH=.+$")
if(libpd_set AND EXISTS "${BUILD}/tests")
  list(APPEND targets orvex_outputs)
endif()
if(DEFINED ENV{ORVEX_JOBS})
  set(jobs $ENV{ORVEX_JOBS})
else()
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target ${targets} --parallel ${jobs}
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "deken: building the double-precision modules in ${BUILD} failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component pd --prefix "${STAGE}"
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "deken: installing the double-precision modules failed")
endif()
