// The label of a menu item or toolbar tooltip with the key that runs its
// command in the current language, as the interface texts write keys.
#pragma once

#include <wx/string.h>

// Interface text `text` up to its tab, then, when the accelerator table of the
// current language binds command `command`, its key: "^" for Ctrl, "~" for
// Alt, "~^" for both, then the letter ("~^V"). Without a key in that table no
// hint is shown, whatever the text holds after its tab.
wxString kvLabelWithKeyHint(int text, int command);
