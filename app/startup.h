// The files read at start-up and by the document commands: the default
// template beside the executable and a native file named by the user.
#pragma once

#include <wx/string.h>

// Reads the native file at `path` in open mode (the document is replaced).
// Returns 1 on success; 0 when it cannot be read, with interface text 17 in the
// status bar and the document as it was.
int kvReadNativeFile(const wxString &path);

// Evaluates the document's own script without echo, unless Ctrl is held.
void kvEvaluateDocumentScript();

// Reads "_.<floor in Arabic>" from `folder`, or "_.vlf" when that does not exist,
// and runs its script unless Ctrl is held. Nothing when neither exists.
void kvLoadTemplate(const wxString &folder);

// Defines an empty model procedure in the four keyword languages.
void kvDefineEmptyModel();
