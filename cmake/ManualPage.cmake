# corvane_manual_page(NAME SOURCE_EN SOURCE_JA): the manual page NAME(1), in English and
# Japanese, with the install folders filled in; the Japanese page is given the places where
# groff may break its lines. The compressed pages are built with the target NAME_manual_pages
# and installed under man1 and ja/man1.
include_guard(GLOBAL)
find_package(Perl REQUIRED)
find_program(GZIP gzip REQUIRED)
function(corvane_manual_page name source_en source_ja)
  set(breaks ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../app/cli/man/japanese_breaks.pl)
  set(pages)
  foreach(language IN ITEMS en ja)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/man/${language})
    set(source ${source_en})
    set(mandir ${CMAKE_INSTALL_MANDIR}/man1)
    if(language STREQUAL "ja")
      set(source ${source_ja})
      set(mandir ${CMAKE_INSTALL_MANDIR}/ja/man1)
    endif()
    configure_file(${source} ${folder}/${name}.1.roff @ONLY)
    set(page ${folder}/${name}.1)
    if(language STREQUAL "ja")
      add_custom_command(
        OUTPUT ${page}
        COMMAND ${PERL_EXECUTABLE} ${breaks} < ${folder}/${name}.1.roff > ${page}
        DEPENDS ${folder}/${name}.1.roff ${breaks}
        VERBATIM)
    else()
      add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E copy ${folder}/${name}.1.roff ${page}
        DEPENDS ${folder}/${name}.1.roff
        VERBATIM)
    endif()
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${GZIP} -9nkf ${page}
      DEPENDS ${page}
      COMMENT "Compressing the manual page ${name}(1), ${language}"
      VERBATIM)
    list(APPEND pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${mandir})
  endforeach()
  add_custom_target(${name}_manual_pages ALL DEPENDS ${pages})
endfunction()
