// The program's entry: the toolkit creates the one kvApplication and runs it.
#include "app/application.h"

wxIMPLEMENT_APP(kvApplication);
