// The sub-pages that take the property grid's place while the boolean,
// colour, fill, stipple or variation tool is current: one click or one slider
// sets a drawing setting or a script variable. The rules they follow are in
// panels/topics/sub_page_rules.h; these windows draw and pass events on.
#pragma once

#include <wx/panel.h>

// The page of sub-page slot `slot` (0 boolean, 1 colour, 2 fill, 3 stipple,
// 4 legend, 5 variation) with window id `id`, created hidden; a plain panel
// for any other slot.
wxPanel *kvMakeSubPage(wxWindow *parent, int slot, wxWindowID id);
// The legend page: the legend prototype's title and its 250 rows of palette
// index and label (panels/legend_page.cpp).
wxPanel *kvNewLegendPage(wxWindow *parent, wxWindowID id);
