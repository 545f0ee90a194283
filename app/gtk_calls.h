// GTK functions that the toolkit does not wrap, found in the running process:
// wxWidgets has loaded GTK 3, so the program needs no GTK headers to build.
#pragma once

#include <dlfcn.h>

#include <type_traits>

// The function `name` of the loaded GTK (or GLib, Pango) library as a pointer
// of type F; null when the process has none of that name.
template <class F>
F *kvGtkFunction(const char *name) {
  return reinterpret_cast<F *>(dlsym(RTLD_DEFAULT, name));
}

// Turns GTK's overlay scrolling off for the scrolled window `widget`: its
// scroll bars then take a strip of their own and stay in sight, where overlay
// bars show only under a moving pointer and give no sign of what lies beyond.
inline void kvKeepScrollBarsInSight(void *widget) {
  static auto *overlay = kvGtkFunction<void(void *, int)>("gtk_scrolled_window_set_overlay_scrolling");
  if (overlay && widget) overlay(widget, 0);
}

// A GList node as GLib lays it out.
struct kvGtkList {
  void *data;
  kvGtkList *next;
  kvGtkList *prev;
};

// Calls `visit` with each column of each tree view among `widget` and all the
// widgets inside it, a dialog's own inner widgets too.
template <class Visit>
void kvForEachTreeColumn(void *widget, Visit &&visit) {
  static auto *isA = kvGtkFunction<int(void *, unsigned long)>("g_type_check_instance_is_a");
  static auto *containerType = kvGtkFunction<unsigned long()>("gtk_container_get_type");
  static auto *treeViewType = kvGtkFunction<unsigned long()>("gtk_tree_view_get_type");
  static auto *forall = kvGtkFunction<void(void *, void (*)(void *, void *), void *)>("gtk_container_forall");
  static auto *columns = kvGtkFunction<void *(void *)>("gtk_tree_view_get_columns");
  static auto *freeList = kvGtkFunction<void(void *)>("g_list_free");
  if (!widget || !isA || !containerType || !treeViewType || !forall || !columns || !freeList) return;
  if (isA(widget, treeViewType())) {
    void *list = columns(widget);
    for (auto *node = static_cast<kvGtkList *>(list); node; node = node->next) visit(node->data);
    freeList(list);
  } else if (isA(widget, containerType())) {
    forall(widget, [](void *child, void *data) { kvForEachTreeColumn(child, *static_cast<std::remove_reference_t<Visit> *>(data)); },
           &visit);
  }
}
