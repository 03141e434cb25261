# Installs the doc component into a scratch prefix and checks that every
# exported name has its manual page: a ".so" link to vel_format(3), which lists
# the name in its NAME section (what whatis and apropos read); and, where man
# is at hand, that `man NAME` shows vel_format(3) from that prefix.  Each of
# PAGES (as man1/vel-format.1) must be installed, and shown by `man`.
#   cmake -DBUILD_DIR=dir -DPREFIX=dir -DMANDIR=share/man "-DNAMES=a;b"
#         "-DPAGES=man1/a.1;man7/b.7" [-DMAN=path] -P check_man_pages.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --component doc
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the doc component failed")
endif()

set(man3 "${PREFIX}/${MANDIR}/man3")
file(READ "${man3}/vel_format.3" page)
string(REGEX MATCH "\n\\.SH NAME\n([^.][^\n]*\n)+" name_section "${page}")
string(REGEX REPLACE "[\n ]+" " " name_section "${name_section}")

set(failed FALSE)
foreach(name IN LISTS NAMES)
  if(NOT EXISTS "${man3}/${name}.3")
    message("no manual page installed for ${name}")
    set(failed TRUE)
    continue()
  endif()
  file(READ "${man3}/${name}.3" link)
  if(NOT link STREQUAL ".so man3/vel_format.3\n")
    message("${name}.3 is not a link to vel_format(3): '${link}'")
    set(failed TRUE)
  endif()
  if(NOT name_section MATCHES "[ ,]${name}[ ,]")
    message("vel_format(3) does not list ${name} in its NAME section")
    set(failed TRUE)
  endif()
  if(MAN)
    execute_process(COMMAND env "MANPATH=${PREFIX}/${MANDIR}" MANWIDTH=80 "${MAN}" -P cat 3 "${name}"
      OUTPUT_VARIABLE shown ERROR_VARIABLE shown RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT shown MATCHES "VEL_FORMAT\\(3\\)")
      message("man 3 ${name} does not show vel_format(3):\n${shown}")
      set(failed TRUE)
    endif()
  endif()
endforeach()
foreach(page IN LISTS PAGES)
  if(NOT EXISTS "${PREFIX}/${MANDIR}/${page}")
    message("manual page not installed: ${page}")
    set(failed TRUE)
    continue()
  endif()
  if(MAN)
    string(REGEX REPLACE "^man([0-9a-z]+)/(.*)\\.[0-9a-z]+$" "\\1;\\2" section_name "${page}")
    list(GET section_name 0 section)
    list(GET section_name 1 name)
    string(TOUPPER "${name}" title)
    execute_process(COMMAND env "MANPATH=${PREFIX}/${MANDIR}" MANWIDTH=80 "${MAN}" -P cat ${section} "${name}"
      OUTPUT_VARIABLE shown ERROR_VARIABLE shown RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT shown MATCHES "${title}\\(${section}\\)")
      message("man ${section} ${name} does not show ${page}:\n${shown}")
      set(failed TRUE)
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "manual pages are missing")
endif()
