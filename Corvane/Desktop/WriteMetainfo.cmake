# Writes the AppStream metadata from its template. Run at configure time (include) or as a script
# (cmake -D... -P), with:
#   CORVANE_METAINFO_TEMPLATE, CORVANE_METAINFO_OUTPUT: the template and the file to write;
#   CORVANE_METAINFO_VERSION, CORVANE_METAINFO_DATE: the release and its date (YYYY-MM-DD);
#   CORVANE_METAINFO_HOST: the product's web host; empty leaves out the home page and the
#     screenshot, since both must be web addresses.
foreach(variable TEMPLATE OUTPUT VERSION DATE)
  if(NOT CORVANE_METAINFO_${variable})
    message(FATAL_ERROR "WriteMetainfo: CORVANE_METAINFO_${variable} is not set")
  endif()
endforeach()

set(CORVANE_METAINFO_WEBSITE "")
if(CORVANE_METAINFO_HOST)
  # The home page is the product's folder on its host; the published screenshot is the main
  # window's snapshot in English and the light appearance.
  set(home "https://${CORVANE_METAINFO_HOST}/corvane/")
  string(CONCAT CORVANE_METAINFO_WEBSITE
    "  <url type=\"homepage\">${home}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The main window</caption>\n"
    "      <image>${home}screenshots/main-window-en-light.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${CORVANE_METAINFO_TEMPLATE} ${CORVANE_METAINFO_OUTPUT} @ONLY)
