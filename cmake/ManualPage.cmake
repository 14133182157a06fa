# The manual page ilvane.1, in French, made by help2man from what the built program answers to --help and
# --version: it follows the help text whenever the program is rebuilt, and nobody keeps a copy of it.
find_program(ILVANE_HELP2MAN help2man REQUIRED)
find_program(ILVANE_LOCALEDEF localedef REQUIRED)
find_program(ILVANE_GZIP gzip REQUIRED)

# help2man names the sections (NOM, SYNOPSIS, ...) and writes the date in the language of the locale it
# runs in. The French locale is compiled into the build folder and found there through LOCPATH, so the page
# is French whether or not the machine has generated that locale.
set(manual_locales ${CMAKE_CURRENT_BINARY_DIR}/manual-locales)
add_custom_command(OUTPUT ${manual_locales}/fr_FR.UTF-8/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${manual_locales}
    COMMAND ${ILVANE_LOCALEDEF} --inputfile=fr_FR --charmap=UTF-8 ${manual_locales}/fr_FR.UTF-8
    COMMENT "Compiling the French locale for the manual page"
    VERBATIM)

# The line under NOM: the command's name (from --version help2man would take "Ilvane,") and the French
# summary of the AppStream metadata, first letter lowered.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/desktop/${ILVANE_ID}.metainfo.xml.in french_summary
     ENCODING UTF-8 REGEX "<summary xml:lang=\"fr\">")
string(REGEX REPLACE ".*<summary xml:lang=\"fr\">([^<]*)</summary>.*" "\\1" french_summary "${french_summary}")
string(SUBSTRING "${french_summary}" 0 1 first_letter)
string(SUBSTRING "${french_summary}" 1 -1 other_letters)
string(TOLOWER "${first_letter}" first_letter)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ilvane.h2m
     CONTENT "[NOM]\nilvane \\- ${first_letter}${other_letters}\n")

# The page's date is the version's release date, not the day of the build, so that a build repeats.
execute_process(COMMAND date --utc --date=${ILVANE_RELEASE_DATE} +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ilvane.1 ${CMAKE_CURRENT_BINARY_DIR}/ilvane.1.gz
    COMMAND ${CMAKE_COMMAND} -E env LOCPATH=${manual_locales} SOURCE_DATE_EPOCH=${release_epoch}
            ${ILVANE_HELP2MAN} --locale=fr_FR.UTF-8 --no-info --section=1
            --include=${CMAKE_CURRENT_BINARY_DIR}/ilvane.h2m --output=${CMAKE_CURRENT_BINARY_DIR}/ilvane.1
            $<TARGET_FILE:ilvane>
    COMMAND ${ILVANE_GZIP} -9 --no-name --force --keep ${CMAKE_CURRENT_BINARY_DIR}/ilvane.1
    DEPENDS ilvane ${manual_locales}/fr_FR.UTF-8/LC_CTYPE ${CMAKE_CURRENT_BINARY_DIR}/ilvane.h2m
    COMMENT "Writing the manual page ilvane.1 from ilvane --help"
    VERBATIM)
add_custom_target(ilvane-manpage ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/ilvane.1.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ilvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
