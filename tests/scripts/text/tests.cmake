# Fonts and text from scripts, in a font that plexo-mkfont makes at build time, beside what
# the tool said it measures (measures.txt). The font sits at Fonts/Sans16.fnt so that a
# Windows-style name ("fonts\sans16.fnt") goes through the path resolver.
if(TARGET plexo-mkfont AND PLEXO_FONTS_AVAILABLE)
  set(text_fx ${CMAKE_CURRENT_BINARY_DIR}/text-fixtures)
  set(text_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  add_custom_command(OUTPUT ${text_fx}/Fonts/Sans16.fnt ${text_fx}/measures.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${text_fx}/Fonts
    COMMAND sh -c "\"$1\" --measure 'Hello, world' --measure 'The quick brown fox' --measure 'iiii WWWW' \"$2\" 16 \"$3\" > \"$4\""
            sh $<TARGET_FILE:plexo-mkfont> ${text_font} ${text_fx}/Fonts/Sans16.fnt ${text_fx}/measures.txt
    DEPENDS plexo-mkfont ${text_font}
    COMMENT "Making the text scripts' font"
    VERBATIM)
  add_custom_target(text_script_fixtures ALL DEPENDS ${text_fx}/Fonts/Sans16.fnt ${text_fx}/measures.txt)

  plexo_script_test(NAME text.fonts SCRIPT fonts.py FIXTURES ${text_fx} STDOUT "text fonts ok"
                    PROGRAMS ${PLEXO_BOTH})
  plexo_script_test(NAME text.layout SCRIPT layout.py FIXTURES ${text_fx} STDOUT "text layout ok"
                    PROGRAMS ${PLEXO_EVERY_WAY})
  plexo_script_test(NAME text.errors SCRIPT errors.py FIXTURES ${text_fx} STDOUT "text errors ok"
                    PROGRAMS ${PLEXO_BOTH})
endif()
