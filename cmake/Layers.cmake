# kovrel_layer(<folder> [BELOW <folder>...] [QT <module>...] [LIBS <target>...])
#
# Makes the static library kovrel_<folder> of src/<folder>. It links the libraries of the
# folders named after BELOW, the Qt modules after QT and the libraries after LIBS, nothing
# else, so a call into a folder above it does not link. Its include path is a folder of the
# build tree holding links to src/<folder> and to the folders below it only, so an
# `#include "ui/…"` from a lower folder does not compile. The precompiled header holds the
# common headers of the Qt modules the folder may use.

set(KOVREL_PCH_Core <QString> <QStringList> <QList> <QHash> <QVariant> <QDateTime> <QDir>
                    <QFile> <QFileInfo> <QLocale> <QByteArray> <QObject>)
set(KOVREL_PCH_Sql <QSqlDatabase> <QSqlQuery> <QSqlRecord> <QSqlError>)
set(KOVREL_PCH_Gui <QColor> <QFont> <QFontMetrics> <QKeyEvent> <QPainter>)
set(KOVREL_PCH_Widgets <QWidget> <QApplication> <QLabel> <QLineEdit> <QComboBox> <QPushButton>
                       <QCheckBox> <QTableView> <QHeaderView> <QGridLayout> <QHBoxLayout>
                       <QVBoxLayout> <QAbstractItemView>)
set(KOVREL_PCH_PrintSupport <QPrinter>)

function(kovrel_layer folder)
    cmake_parse_arguments(LAYER "" "" "BELOW;QT;LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
    set(target kovrel_${folder})
    add_library(${target} STATIC ${sources})

    set(root ${CMAKE_BINARY_DIR}/layers/${folder})
    file(MAKE_DIRECTORY ${root})
    foreach(visible ${folder} ${LAYER_BELOW})
        if(NOT EXISTS ${root}/${visible})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${visible} ${root}/${visible} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${root})

    set(precompiled)
    foreach(module ${LAYER_QT})
        target_link_libraries(${target} PUBLIC Qt6::${module})
        list(APPEND precompiled ${KOVREL_PCH_${module}})
    endforeach()
    foreach(below ${LAYER_BELOW})
        target_link_libraries(${target} PUBLIC kovrel_${below})
    endforeach()
    target_link_libraries(${target} PUBLIC ${LAYER_LIBS} PRIVATE kovrel_warnings)
    if(precompiled)
        target_precompile_headers(${target} PRIVATE ${precompiled})
    endif()
    # Every folder may include the generated language lines (lang/LanguageLine.h).
    if(NOT folder STREQUAL "core")
        add_dependencies(${target} kovrel_language_lines)
        set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS
                     kovrel_language_lines)
    endif()
endfunction()
