// The pictures of the toolbars (16 x 16) and of the tools pane (21 x 21), drawn
// for this program by resources/icons/draw_icons.py, looked up by command.
#include "app/icons.h"

#include <cstddef>

#include "resources/icons/about.xpm"
#include "resources/icons/anchor.xpm"
#include "resources/icons/animation.xpm"
#include "resources/icons/arabic.xpm"
#include "resources/icons/beam.xpm"
#include "resources/icons/boolean.xpm"
#include "resources/icons/camera.xpm"
#include "resources/icons/climate.xpm"
#include "resources/icons/colour.xpm"
#include "resources/icons/compass.xpm"
#include "resources/icons/composite.xpm"
#include "resources/icons/configuration.xpm"
#include "resources/icons/criteria.xpm"
#include "resources/icons/deletion.xpm"
#include "resources/icons/demo.xpm"
#include "resources/icons/dependency.xpm"
#include "resources/icons/description.xpm"
#include "resources/icons/dimension.xpm"
#include "resources/icons/displacement.xpm"
#include "resources/icons/distribution.xpm"
#include "resources/icons/duplication.xpm"
#include "resources/icons/elevation.xpm"
#include "resources/icons/english.xpm"
#include "resources/icons/enlargement.xpm"
#include "resources/icons/exhaustive.xpm"
#include "resources/icons/expansion.xpm"
#include "resources/icons/flooding.xpm"
#include "resources/icons/floor.xpm"
#include "resources/icons/french.xpm"
#include "resources/icons/georeference.xpm"
#include "resources/icons/grid.xpm"
#include "resources/icons/group.xpm"
#include "resources/icons/heliodon.xpm"
#include "resources/icons/information.xpm"
#include "resources/icons/inspection.xpm"
#include "resources/icons/knowledge.xpm"
#include "resources/icons/lamp.xpm"
#include "resources/icons/legend.xpm"
#include "resources/icons/mask.xpm"
#include "resources/icons/merge.xpm"
#include "resources/icons/new.xpm"
#include "resources/icons/open.xpm"
#include "resources/icons/opening.xpm"
#include "resources/icons/optimal.xpm"
#include "resources/icons/origin.xpm"
#include "resources/icons/orthographic.xpm"
#include "resources/icons/panoramic.xpm"
#include "resources/icons/path.xpm"
#include "resources/icons/phaseshift.xpm"
#include "resources/icons/post.xpm"
#include "resources/icons/presentation.xpm"
#include "resources/icons/psychrometer.xpm"
#include "resources/icons/radiation.xpm"
#include "resources/icons/raster.xpm"
#include "resources/icons/redo.xpm"
#include "resources/icons/reduction.xpm"
#include "resources/icons/render.xpm"
#include "resources/icons/resource.xpm"
#include "resources/icons/rotation.xpm"
#include "resources/icons/save.xpm"
#include "resources/icons/schedule.xpm"
#include "resources/icons/selection.xpm"
#include "resources/icons/sequence.xpm"
#include "resources/icons/simulation.xpm"
#include "resources/icons/slab.xpm"
#include "resources/icons/space.xpm"
#include "resources/icons/spanish.xpm"
#include "resources/icons/stipple.xpm"
#include "resources/icons/stress.xpm"
#include "resources/icons/structure.xpm"
#include "resources/icons/symbol.xpm"
#include "resources/icons/symmetry.xpm"
#include "resources/icons/task.xpm"
#include "resources/icons/text.xpm"
#include "resources/icons/text_rtl.xpm"
#include "resources/icons/thermal.xpm"
#include "resources/icons/undo.xpm"
#include "resources/icons/variation.xpm"
#include "resources/icons/view.xpm"
#include "resources/icons/walk.xpm"
#include "resources/icons/wall.xpm"

namespace {

// Maps a command number and the interface language to picture data compiled into the program. Two
// tables, one for the toolbars and one for the tools pane, pair numbers with XPM arrays, and one
// shared search serves both. The two public functions first settle the cases where Arabic
// (language 1) needs another picture, then search their own table. Nothing here is changed after
// start-up, so calls may come in any order, and a number without a row gives null.
struct Picture {
  int id;
  // Points at the included XPM array itself; no row owns or copies a picture, so a caller must not
  // free what a lookup returns.
  const char *const *xpm;
};

// The order of rows has no effect on the result as long as each number stands once; of two rows
// with the same number, the later would never be found. The rows for 2 and 3 hold the
// left-to-right pictures, which kvToolbarPicture exchanges for Arabic.
const Picture toolbarPictures[] = {
    {5002, new_xpm},
    {5000, open_xpm},
    {5003, save_xpm},
    {1020, merge_xpm},
    {1078, presentation_xpm},
    {3, undo_xpm},
    {2, redo_xpm},
    {5014, about_xpm},
    {1040, grid_xpm},
    {1041, heliodon_xpm},
    {1042, orthographic_xpm},
    {1043, walk_xpm},
    {1044, radiation_xpm},
    {1045, thermal_xpm},
    {1046, sequence_xpm},
    {1048, georeference_xpm},
    {1050, distribution_xpm},
    {1049, inspection_xpm},
    {1047, description_xpm},
    {1093, arabic_xpm},
    {1094, english_xpm},
    {1095, french_xpm},
    {1096, spanish_xpm},
    {1074, group_xpm},
    {1071, schedule_xpm},
    {1080, resource_xpm},
    {1070, criteria_xpm},
    {1076, composite_xpm},
    {1075, mask_xpm},
    {1077, phaseshift_xpm},
    {1079, psychrometer_xpm},
    {1081, render_xpm},
    {1082, animation_xpm},
    {1084, stress_xpm},
    {1091, simulation_xpm},
    {1092, demo_xpm},
    {1073, knowledge_xpm},
    {1072, configuration_xpm},
};

// These numbers are searched apart from the toolbar's, so a number is found only through
// kvPanePicture. Row 26 holds the left-to-right text picture; its Arabic counterpart has no row
// and is chosen in kvPanePicture.
const Picture panePictures[] = {
    {19, path_xpm},
    {30, wall_xpm},
    {16, opening_xpm},
    {6, beam_xpm},
    {8, post_xpm},
    {23, slab_xpm},
    {22, symbol_xpm},
    {10, dimension_xpm},
    {25, task_xpm},
    {9, dependency_xpm},
    {24, space_xpm},
    {26, text_xpm},
    {17, optimal_xpm},
    {27, variation_xpm},
    {50, selection_xpm},
    {37, origin_xpm},
    {38, displacement_xpm},
    {47, rotation_xpm},
    {49, symmetry_xpm},
    {48, expansion_xpm},
    {36, boolean_xpm},
    {39, duplication_xpm},
    {42, colour_xpm},
    {43, flooding_xpm},
    {44, stipple_xpm},
    {45, deletion_xpm},
    {21, raster_xpm},
    {5, anchor_xpm},
    {7, camera_xpm},
    {12, elevation_xpm},
    {13, floor_xpm},
    {15, lamp_xpm},
    {51, panoramic_xpm},
    {52, enlargement_xpm},
    {53, reduction_xpm},
    {54, exhaustive_xpm},
    {55, information_xpm},
    {14, legend_xpm},
    {29, view_xpm},
    {33, compass_xpm},
    {32, climate_xpm},
    {34, structure_xpm},
};

// The array is taken by reference so that the compiler deduces n from it: a row added to either
// table is searched without a count to update. A plain pointer would lose that length.
template <size_t n>
const char *const *find(const Picture (&pictures)[n], int id) {
  // A linear scan that stops at the first match, which is why the tables need no sorting.
  for (const Picture &p : pictures)
    if (p.id == id) return p.xpm;
  // Reached when no row has the number; both public functions pass this null on to their caller.
  return nullptr;
}

}  // namespace

// Only the picture changes, not the command: 5 - id exchanges 2 and 3, so Undo (3) in Arabic looks
// up row 2 and gets redo_xpm, and Redo (2) gets undo_xpm. The swap has to come before the search.
const char *const *kvToolbarPicture(int id, int language) {
  // Arabic reads right to left: Undo points the way Redo does elsewhere.
  if (language == 1 && (id == 2 || id == 3)) id = 5 - id;
  return find(toolbarPictures, id);
}

const char *const *kvPanePicture(int id, int language) {
  // Tested before the table, since row 26 would otherwise answer with text_xpm in every language.
  if (id == 26 && language == 1) return text_rtl_xpm;
  return find(panePictures, id);
}
