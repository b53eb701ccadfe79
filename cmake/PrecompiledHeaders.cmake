# Precompiled headers. Parsing the standard library's and Qt's headers is
# most of the time a compile of one of our sources takes; a library with many
# sources parses them once instead. The headers precompiled are those most of
# the project's sources include, so a source never sees a header it would not
# have had anyway in any way that matters; each still includes what it uses.
#
#   tovrin_precompile_headers(target [QT_CORE] [QT_WIDGETS] [GTEST]):
#     the standard library's common headers, plus Qt Core's (QT_CORE), plus
#     Qt's GUI and widget headers (QT_WIDGETS), plus GoogleTest's (GTEST),
#     for the target's own sources.
#
# A sanitized twin (Sanitize.cmake) takes the list along and compiles its own,
# with its own flags. ccache caches the precompiled header as it does an
# object file, given the sloppiness set in the top CMakeLists.txt.
set(TOVRIN_STANDARD_HEADERS
    <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>)
set(TOVRIN_QT_CORE_HEADERS
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QLocale> <QObject>
    <QPointer> <QString> <QStringList> <QTimer> <QUrl>)
set(TOVRIN_QT_WIDGETS_HEADERS
    <QApplication> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenuBar> <QPainter>
    <QPushButton> <QWidget>)
set(TOVRIN_GTEST_HEADERS <gtest/gtest.h>)

function(tovrin_precompile_headers target)
  cmake_parse_arguments(P "QT_CORE;QT_WIDGETS;GTEST" "" "" ${ARGN})
  set(headers ${TOVRIN_STANDARD_HEADERS})
  if(P_QT_CORE OR P_QT_WIDGETS)
    list(APPEND headers ${TOVRIN_QT_CORE_HEADERS})
  endif()
  if(P_QT_WIDGETS)
    list(APPEND headers ${TOVRIN_QT_WIDGETS_HEADERS})
  endif()
  if(P_GTEST)
    list(APPEND headers ${TOVRIN_GTEST_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
