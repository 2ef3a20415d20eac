# Qt's own Russian translation is taken from the system at configure time, never committed.
# A cross build names it beforehand (KvkWindowsDeps.cmake).
if(NOT KVK_QTBASE_RU_QM)
    get_target_property(kvk_qmake Qt5::qmake IMPORTED_LOCATION)
    execute_process(COMMAND ${kvk_qmake} -query QT_INSTALL_TRANSLATIONS
        OUTPUT_VARIABLE kvk_qt_translations_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(KVK_QTBASE_RU_QM "${kvk_qt_translations_dir}/qtbase_ru.qm")
endif()
if(NOT EXISTS "${KVK_QTBASE_RU_QM}")
    message(FATAL_ERROR "Qt's Russian translation is missing: ${KVK_QTBASE_RU_QM} (package qttranslations5-l10n)")
endif()

# kvk_program_resources(): writes the bundle every GUI program carries, ":/VERSION.txt" from the
# project version and ":/translations/qtbase_ru.qm", as generated.qrc in the current build folder.
# The translation is stored uncompressed: QTranslator then reads it in place instead of inflating
# a copy at every start.
function(kvk_program_resources)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/VERSION.txt "${PROJECT_VERSION}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/generated.qrc
"<RCC>
    <qresource prefix=\"/\">
        <file>VERSION.txt</file>
    </qresource>
    <qresource prefix=\"/translations\">
        <file alias=\"qtbase_ru.qm\" compression-algorithm=\"none\">${KVK_QTBASE_RU_QM}</file>
    </qresource>
</RCC>
")
endfunction()
