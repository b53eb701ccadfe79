# cmake -DPAGE=<fragment> -DTEMPLATE=<page.html.in> -DOUT=<page> -P wrap.cmake
# Wraps one help page's body in the pages' shared head and navigation; the
# window title is the page's first heading.
file(READ ${PAGE} page_body)
string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${page_body}")
if(NOT heading)
  message(FATAL_ERROR "${PAGE}: a help page begins with its <h1> heading")
endif()
set(page_title "Tovrin Help")
if(NOT CMAKE_MATCH_1 STREQUAL page_title)
  set(page_title "Tovrin Help: ${CMAKE_MATCH_1}")
endif()
configure_file(${TEMPLATE} ${OUT} @ONLY)
