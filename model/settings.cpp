// Settings globals and their initial values.
#include "model/settings.h"

int vlDefaultLanguage = 1;
