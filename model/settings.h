// Settings: the exported vlDefault globals with their built-in initial values.
#pragma once

// Interface language: 1 Arabic, 2 English, 3 French, 4 Spanish.
extern int vlDefaultLanguage;
