# pairloom_add_test(NAME SOURCES file... LIBS lib...)
# One Qt Test executable per class. Every test runs offscreen with a private runtime folder.
# A test whose source asks for the test engines (testEngines(), addEngineColumn()) or the
# PostgreSQL server also runs on the throwaway cluster that scripts/test.sh starts, and carries
# the label "postgres" (ctest -L postgres).
function(pairloom_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Every test links Qt Widgets and Qt Network, so that all of them compile with the same
    # flags and reuse one set of precompiled Qt headers a folder: parsing those was most of a
    # test's compile time. A header the compiler cannot use is a warning, not a silent slowdown.
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pairloom_testsupport Qt6::Test Qt6::Widgets
                                          Qt6::Network)
    target_compile_options(${name} PRIVATE -Winvalid-pch)
    pairloom_test_pch(pch)
    target_precompile_headers(${name} REUSE_FROM ${pch})
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
            "PAIRLOOM_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared"
            "PAIRLOOM_TEST_DATA=${PROJECT_SOURCE_DIR}/tests")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    foreach(source IN LISTS ARG_SOURCES)
        file(READ ${source} text)
        if(text MATCHES "addEngineColumn|testEngines|PAIRLOOM_TEST_PG_URI")
            set_property(TEST ${name} APPEND PROPERTY LABELS postgres)
            break()
        endif()
    endforeach()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
    file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# The precompiled Qt headers the tests of one folder share, made once a folder: Qt Test defines
# the folder in a macro, and a header compiled under another value would not be used.
macro(pairloom_test_pch out)
    get_filename_component(pch_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(${out} pairloom_test_pch_${pch_folder})
    if(NOT TARGET ${${out}})
        add_library(${${out}} OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestPch.cpp)
        target_link_libraries(${${out}} PRIVATE pairloom_testsupport Qt6::Test Qt6::Widgets
                                                    Qt6::Network)
        target_precompile_headers(${${out}} PRIVATE
            <QTest> <QSignalSpy> <QApplication> <QWidget> <QDialog> <QLineEdit> <QPushButton>
            <QLabel> <QComboBox> <QCheckBox> <QTemporaryDir> <QFile> <QDir> <QTimer> <QString>
            <QStringList> <QList> <QSqlDatabase> <QSqlQuery>)
    endif()
endmacro()

# pairloom_add_folder_tests(LIBS lib...) makes one test executable of every tst_*.cpp in the
# current folder, named after the folder and the file (database_tst_settingsfile, ...).
function(pairloom_add_folder_tests)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(test_source IN LISTS tests)
        get_filename_component(stem ${test_source} NAME_WE)
        pairloom_add_test(${folder}_${stem} SOURCES ${test_source} LIBS ${ARG_LIBS})
    endforeach()
endfunction()

# pairloom_add_decimal_comma_run(TEST...) runs each already added test a second time under the
# de_DE.UTF-8 locale, whose decimal separator is a comma (scripts/setup-deps.sh generates it).
function(pairloom_add_decimal_comma_run)
    foreach(name IN LISTS ARGN)
        get_test_property(${name} ENVIRONMENT env)
        get_test_property(${name} LABELS labels)
        add_test(NAME ${name}_decimal_comma COMMAND ${name})
        set_tests_properties(${name}_decimal_comma PROPERTIES
            ENVIRONMENT "${env};LC_ALL=de_DE.UTF-8;LANG=de_DE.UTF-8" TIMEOUT 600)
        if(labels)
            set_tests_properties(${name}_decimal_comma PROPERTIES LABELS "${labels}")
        endif()
    endforeach()
endfunction()
