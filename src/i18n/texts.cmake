# The text tree is generated from the data files at build time: the namespace classes and the
# English table come from data/strings_en.json, each other language's table from its own file,
# which the generator checks against English. Headers are split by top-level namespace, the
# sources into a few chunks of equal size: each translation unit has a fixed cost.

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/i18n_gen ${CMAKE_BINARY_DIR}/tools/i18n_gen)

set(VELMORA_I18N_DATA_EN ${CMAKE_CURRENT_SOURCE_DIR}/i18n/data/strings_en.json)
set(VELMORA_I18N_GEN_DIR ${CMAKE_BINARY_DIR}/generated/i18n)
set(VELMORA_I18N_CHUNKS 6)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_I18N_DATA_EN})

# The top-level namespaces that have objects stand one per line at the top of the data file.
file(STRINGS ${VELMORA_I18N_DATA_EN} top_lines REGEX "^\"[A-Za-z0-9]+\",?$")
set(i18n_outputs ${VELMORA_I18N_GEN_DIR}/include/i18n/translations.h
                 ${VELMORA_I18N_GEN_DIR}/src/translations.cpp
                 ${VELMORA_I18N_GEN_DIR}/src/strings_en_table.cpp)
foreach(line IN LISTS top_lines)
  string(REGEX REPLACE "[\",]" "" top "${line}")
  list(APPEND i18n_outputs ${VELMORA_I18N_GEN_DIR}/include/i18n/texts/${top}.h)
endforeach()
math(EXPR last_chunk "${VELMORA_I18N_CHUNKS} - 1")
foreach(i RANGE ${last_chunk})
  list(APPEND i18n_outputs ${VELMORA_I18N_GEN_DIR}/src/strings_en_data_${i}.cpp
                           ${VELMORA_I18N_GEN_DIR}/src/texts_${i}.cpp)
endforeach()
set(i18n_typed_access ${VELMORA_I18N_GEN_DIR}/tests/typed_access_en.cpp)

# VELMORA_WEB_DOMAIN, the product's web domain shown in texts, is set in src/CMakeLists.txt.

add_custom_command(
  OUTPUT ${i18n_outputs} ${i18n_typed_access}
  COMMAND i18n_gen ${VELMORA_I18N_DATA_EN} ${VELMORA_I18N_GEN_DIR}/include
          ${VELMORA_I18N_GEN_DIR}/src ${VELMORA_I18N_GEN_DIR}/tests ${VELMORA_I18N_CHUNKS}
          --web-domain ${VELMORA_WEB_DOMAIN}
  DEPENDS i18n_gen ${VELMORA_I18N_DATA_EN}
  COMMENT "Generating the text tree"
  VERBATIM)

target_sources(velmora_i18n PRIVATE ${i18n_outputs})

# The other languages: a table each, built only when its data file is there.
set(VELMORA_I18N_LANGUAGES)
foreach(lang de es fr pt)
  set(data ${CMAKE_CURRENT_SOURCE_DIR}/i18n/data/strings_${lang}.json)
  if(NOT EXISTS ${data})
    continue()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data})
  set(outputs ${VELMORA_I18N_GEN_DIR}/src/strings_${lang}_table.cpp)
  foreach(i RANGE ${last_chunk})
    list(APPEND outputs ${VELMORA_I18N_GEN_DIR}/src/strings_${lang}_data_${i}.cpp)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND i18n_gen ${data} ${VELMORA_I18N_GEN_DIR}/include ${VELMORA_I18N_GEN_DIR}/src
            ${VELMORA_I18N_GEN_DIR}/tests ${VELMORA_I18N_CHUNKS} --base ${VELMORA_I18N_DATA_EN}
            --web-domain ${VELMORA_WEB_DOMAIN}
    DEPENDS i18n_gen ${data} ${VELMORA_I18N_DATA_EN}
    COMMENT "Generating the ${lang} texts"
    VERBATIM)
  target_sources(velmora_i18n PRIVATE ${outputs})
  string(TOUPPER ${lang} upper)
  target_compile_definitions(velmora_i18n PRIVATE VELMORA_I18N_HAS_${upper}=1)
  list(APPEND VELMORA_I18N_LANGUAGES ${lang})
endforeach()
target_include_directories(velmora_i18n PUBLIC ${VELMORA_I18N_GEN_DIR}/include)

# The typed reading of every key, for the tests that walk the data file. Thousands of small
# generated functions: built unoptimised and uninstrumented, which cuts its compile time by four;
# the code it calls is instrumented in velmora_i18n.
if(VELMORA_BUILD_TESTS)
  add_library(velmora_i18n_typed_access STATIC ${i18n_typed_access})
  target_link_libraries(velmora_i18n_typed_access PUBLIC velmora_i18n)
  target_include_directories(velmora_i18n_typed_access PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(velmora_i18n_typed_access PRIVATE ${VELMORA_WARNINGS} -O0)
  target_compile_definitions(velmora_i18n_typed_access PRIVATE QT_NO_KEYWORDS)
endif()
