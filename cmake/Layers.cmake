# The layers of src/, lowest first. A folder may use (include, link) its own
# layer and the layers below it, never one above. The live chart under
# mainwindow/chart sits below the main window that hosts it.
set(STREVANT_LAYERS
  "platform"
  "panels,menuskin"
  "core"
  "device"
  "results,records,setup,admin"
  "reports,specialreport,excel,controller"
  "mainwindow/chart"
  "mainwindow"
  "app")

# strevant_layer_of(<path below src/> <out>): the layer index of a path, or -1
# when it lies in no listed folder. A deeper folder (mainwindow/chart) wins
# over its parent.
function(strevant_layer_of path out)
  set(result -1)
  set(best_length 0)
  set(index 0)
  foreach(layer IN LISTS STREVANT_LAYERS)
    string(REPLACE "," ";" folders "${layer}")
    foreach(folder IN LISTS folders)
      string(LENGTH "${folder}" length)
      if(path MATCHES "^${folder}/" AND length GREATER best_length)
        set(best_length ${length})
        set(result ${index})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# strevant_check_includes(<src dir> <out>): the includes of src/ that run up
# a layer, one "file: included" entry each.
function(strevant_check_includes src out)
  set(found)
  file(GLOB_RECURSE sources RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
  foreach(file IN LISTS sources)
    strevant_layer_of("${file}" own)
    if(own LESS 0)
      continue()
    endif()
    file(STRINGS "${src}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      strevant_layer_of("${included}" theirs)
      if(theirs GREATER own)
        list(APPEND found "${file}: ${included}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# strevant_check_links(<out>): the program's libraries that link a library of
# a higher layer, or that need no widgets by name (no "_widgets" suffix) and
# link widgets all the same. Run after every library is defined.
function(strevant_check_links out)
  set(found)
  # Libraries of the window layers, which are widgets whatever their name.
  set(window_libraries strevant_mainwindow)
  set(widget_libraries Qt6::Widgets Qt6::PrintSupport Kivaro Velloran strevant_mainwindow)
  set(libraries)
  _strevant_collect_targets("${PROJECT_SOURCE_DIR}/src" libraries)
  foreach(target IN LISTS libraries)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH own_path "${PROJECT_SOURCE_DIR}/src" "${dir}")
    strevant_layer_of("${own_path}/" own)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    set(logic FALSE)
    if(target MATCHES "^strevant_" AND NOT target MATCHES "_widgets$" AND NOT target IN_LIST window_libraries)
      set(logic TRUE)
    endif()
    foreach(link IN LISTS links)
      if(NOT TARGET ${link})
        continue()
      endif()
      if(logic AND (link IN_LIST widget_libraries OR link MATCHES "_widgets$"))
        list(APPEND found "${target} (no widgets) links ${link}")
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(link_dir ${link} SOURCE_DIR)
      file(RELATIVE_PATH link_path "${PROJECT_SOURCE_DIR}/src" "${link_dir}")
      strevant_layer_of("${link_path}/" theirs)
      if(theirs GREATER own)
        list(APPEND found "${target} links ${link} of a higher layer")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_strevant_collect_targets dir out)
  get_property(here DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  set(all ${${out}})
  foreach(target IN LISTS here)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "_LIBRARY$")
      list(APPEND all ${target})
    endif()
  endforeach()
  foreach(sub IN LISTS subdirs)
    _strevant_collect_targets("${sub}" all)
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
