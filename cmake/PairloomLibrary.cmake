# pairloom_add_library(NAME [EXCLUDE file...] LIBS lib...) builds the static library of one
# folder from the sources in that folder (not its subfolders), so adding a class needs no edit
# here. A folder without sources yet becomes an interface library.
#
# The folder decides the layer, and the build keeps the layers apart:
#   - rules: src/<folder>/ (pairing, database, warnings, board, entry) and its parts in
#     subfolders other than screens/ (database/engine, database/imports, database/settings),
#     each a library of its own. May link Qt Core, Qt Sql,
#     Qt SerialPort and other rule libraries only. Qt's widget headers are not on its include
#     path, and pairloom_check_layers() refuses the configuration if anything it links reaches
#     Qt Gui, Qt Widgets or a screens library.
#   - screens: src/<folder>/screens/, src/app and src/ui, where widgets live.
function(pairloom_add_library name)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    if(folder MATCHES "^(screens|app|ui)$")
        set(layer screens)
    else()
        set(layer logic)
    endif()
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "/${ex}$")
    endforeach()
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    else()
        add_library(${name} INTERFACE ${sources})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    endif()
    set_property(TARGET ${name} PROPERTY PAIRLOOM_LAYER ${layer})
    set_property(GLOBAL APPEND PROPERTY PAIRLOOM_LIBRARIES ${name})
    if(cpp AND layer STREQUAL "logic")
        pairloom_refuse_gui_headers(${name})
    endif()
    if(cpp)
        pairloom_use_layer_pch(${name} ${layer})
    endif()
endfunction()

# The Qt and standard headers that most sources of a layer include, parsed once for all the
# libraries of that layer: parsing them was most of a source's compile time. The compiler uses
# a precompiled header only under the definitions it was made with, so the two headers are made
# with the definitions every library of the layer has, and a definition that only one source
# needs goes on that source. A header that cannot be used is a warning, not a silent slowdown.
set(PAIRLOOM_PCH_LOGIC
    <QString> <QStringList> <QList> <QHash> <QSet> <QMap> <QVariant> <QByteArray> <QDateTime>
    <QFile> <QFileInfo> <QDir> <QTextStream> <QLocale> <QRegularExpression> <QObject>
    <QCoreApplication> <QSqlDatabase> <QSqlQuery> <QSqlRecord> <QSqlError>
    <algorithm> <array> <cmath> <functional> <limits> <memory> <optional> <utility> <vector>)
set(PAIRLOOM_PCH_SCREENS
    ${PAIRLOOM_PCH_LOGIC} <QApplication> <QWidget> <QDialog> <QDialogButtonBox> <QLabel>
    <QPushButton> <QLineEdit> <QComboBox> <QCheckBox> <QVBoxLayout> <QHBoxLayout> <QGridLayout>
    <QFormLayout> <QSignalBlocker>)

function(pairloom_use_layer_pch target layer)
    set(pch pairloom_pch_${layer})
    if(NOT TARGET ${pch})
        add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/cmake/Pch.cpp)
        set_target_properties(${pch} PROPERTIES AUTOMOC OFF)
        # Qt Sql's headers without its definition, which the pairing library does not have.
        target_include_directories(${pch} PRIVATE
            $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
        if(layer STREQUAL "logic")
            target_link_libraries(${pch} PRIVATE Qt6::Core)
            pairloom_refuse_gui_headers(${pch})
            target_precompile_headers(${pch} PRIVATE ${PAIRLOOM_PCH_LOGIC})
        else()
            target_link_libraries(${pch} PRIVATE Qt6::Widgets)
            target_precompile_headers(${pch} PRIVATE ${PAIRLOOM_PCH_SCREENS})
        endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# Qt's include root is on every Qt target's path, so <QtWidgets/QMessageBox> would reach the
# widgets from a rules library although Qt Widgets is not linked. For each Qt Gui and Qt Widgets
# header a stub of the same name that stops the compile is written once into the build folder,
# and rules libraries search it first.
function(pairloom_refuse_gui_headers name)
    set(stubs ${CMAKE_BINARY_DIR}/gui-headers-refused)
    if(NOT EXISTS ${stubs}/.written)
        get_target_property(widget_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
        foreach(dir IN LISTS widget_dirs)
            if(EXISTS ${dir}/QtWidgets/QMessageBox)
                set(qt_root ${dir})
            endif()
        endforeach()
        foreach(module QtGui QtWidgets)
            file(GLOB headers RELATIVE ${qt_root}/${module} ${qt_root}/${module}/*)
            foreach(header IN LISTS headers)
                if(NOT IS_DIRECTORY ${qt_root}/${module}/${header})
                    file(WRITE ${stubs}/${module}/${header}
                         "#error \"${module}/${header}: widgets and Qt Gui are for screens, not for a rules library\"\n")
                endif()
            endforeach()
        endforeach()
        file(WRITE ${stubs}/.written "")
    endif()
    target_include_directories(${name} BEFORE PRIVATE ${stubs})
endfunction()

# Every library a target links, directly or through others.
function(pairloom_link_closure target out)
    set(seen "")
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND links ${iface})
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            list(APPEND todo ${link})
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# A logic library that reaches Qt Gui, Qt Widgets or a screens library is a configuration error.
function(pairloom_check_layers)
    get_property(libraries GLOBAL PROPERTY PAIRLOOM_LIBRARIES)
    foreach(lib IN LISTS libraries)
        get_target_property(layer ${lib} PAIRLOOM_LAYER)
        if(NOT layer STREQUAL "logic")
            continue()
        endif()
        pairloom_link_closure(${lib} closure)
        foreach(dep IN LISTS closure)
            set(bad FALSE)
            if(dep MATCHES "^Qt6::(Gui|Widgets|OpenGL|Charts)")
                set(bad TRUE)
            elseif(TARGET ${dep})
                get_target_property(dep_layer ${dep} PAIRLOOM_LAYER)
                if(dep_layer STREQUAL "screens")
                    set(bad TRUE)
                endif()
            endif()
            if(bad)
                message(FATAL_ERROR "${lib} holds rules and must not link ${dep}: screens and "
                                    "dialogs belong in a screens library")
            endif()
        endforeach()
    endforeach()
endfunction()
