# pairloom_add_test(NAME SOURCES file... LIBS lib...)
# One Qt Test executable per class. Every test runs offscreen with a private runtime folder.
# A test whose source asks for the test engines (testEngines(), addEngineColumn()) or the
# PostgreSQL server also runs on the throwaway cluster that scripts/test.sh starts, and carries
# the label "postgres" (ctest -L postgres).
function(pairloom_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Every test links Qt Widgets and Qt Network, so that all of them compile with the
    # definitions the shared precompiled Qt headers were made with.
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pairloom_testsupport Qt6::Test Qt6::Widgets
                                          Qt6::Network)
    target_compile_options(${name} PRIVATE ${PAIRLOOM_TEST_COMPILE_OPTIONS})
    pairloom_test_pch(pch)
    target_precompile_headers(${name} REUSE_FROM ${pch})
    pairloom_moc_test_sources(${name} ${ARG_SOURCES})
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
            "PAIRLOOM_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared"
            "PAIRLOOM_TEST_DATA=${PROJECT_SOURCE_DIR}/tests")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    if(name IN_LIST PAIRLOOM_LONG_TESTS)
        set_tests_properties(${name} PROPERTIES COST 100)
    endif()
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

# Each test source defines its test class and includes its own moc output ("tst_x.moc"). Moc
# is run on the source alone rather than through AUTOMOC, which first reads every header the
# source includes (seven hundred of them, for nothing a test class needs) and took longer than
# compiling some tests.
function(pairloom_moc_test_sources target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    target_include_directories(${target} PRIVATE ${moc_dir})
    foreach(source IN LISTS ARGN)
        get_filename_component(stem ${source} NAME_WE)
        get_filename_component(path ${source} ABSOLUTE)
        add_custom_command(OUTPUT ${moc_dir}/${stem}.moc
                           COMMAND Qt6::moc ${path} -o ${moc_dir}/${stem}.moc
                           DEPENDS ${path} Qt6::moc
                           COMMENT "Moc for ${target}: ${stem}.cpp" VERBATIM)
        target_sources(${target} PRIVATE ${moc_dir}/${stem}.moc)
    endforeach()
endfunction()

# The test code itself is compiled without optimisation: what it calls is in the libraries, which
# are optimised, and the tests compile in about two thirds of the time. A header the compiler
# cannot use is a warning, not a silent slowdown.
set(PAIRLOOM_TEST_COMPILE_OPTIONS -O0 -Winvalid-pch)

# Qt Test names each test's folders in two definitions (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR) that only QFINDTESTDATA reads; the tests find their data through
# PAIRLOOM_TEST_DATA instead. Without them every test compiles with the same definitions, so all
# of them can share one set of precompiled headers, Qt Test's among them.
get_target_property(pairloom_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER pairloom_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES
                      INTERFACE_COMPILE_DEFINITIONS "${pairloom_qt_test_definitions}")

# The precompiled Qt headers all tests share, made once.
macro(pairloom_test_pch out)
    set(${out} pairloom_test_pch)
    if(NOT TARGET pairloom_test_pch)
        add_library(pairloom_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/Pch.cpp)
        set_target_properties(pairloom_test_pch PROPERTIES AUTOMOC OFF)
        target_link_libraries(pairloom_test_pch PRIVATE Qt6::Test Qt6::Widgets Qt6::Network
                                                        Qt6::Sql)
        target_compile_options(pairloom_test_pch PRIVATE ${PAIRLOOM_TEST_COMPILE_OPTIONS})
        target_precompile_headers(pairloom_test_pch PRIVATE
            <QtTest> <QApplication> <QWidget> <QDialog> <QLineEdit> <QPushButton>
            <QLabel> <QComboBox> <QCheckBox> <QTemporaryDir> <QFile> <QDir> <QTimer> <QString>
            <QStringList> <QList> <QSqlDatabase> <QSqlQuery> <algorithm> <functional> <memory>
            <optional> <vector>)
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
