// GTK functions that the toolkit does not wrap, found in the running process:
// wxWidgets has loaded GTK 3, so the program needs no GTK headers to build.
#pragma once

#include <dlfcn.h>

// The function `name` of the loaded GTK (or GLib, Pango) library as a pointer
// of type F; null when the process has none of that name.
template <class F>
F *kvGtkFunction(const char *name) {
  return reinterpret_cast<F *>(dlsym(RTLD_DEFAULT, name));
}

// A GList node as GLib lays it out.
struct kvGtkList {
  void *data;
  kvGtkList *next;
  kvGtkList *prev;
};
