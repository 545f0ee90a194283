// Primitive bindings: register_primitives binds every primitive procedure of
// the script language, under its Arabic name, in an environment; and the
// primitive functions themselves. Each takes the evaluated argument list (a
// proper list in operand order, possibly empty) and returns a cell; a missing
// argument counts as an argument of the wrong type.
#pragma once

struct Cell;

// Binds the primitives in the first frame of `environment`, in table order.
void register_primitives(Cell *environment);

// ---- Language primitives ------------------------------------------------

Cell *knIsNullProc(Cell *arguments);
Cell *knIsBooleanProc(Cell *arguments);
Cell *knIsSymbolProc(Cell *arguments);
Cell *knIsNumberProc(Cell *arguments);
Cell *knIsCharacterProc(Cell *arguments);
Cell *knIsStringProc(Cell *arguments);
Cell *knIsPairProc(Cell *arguments);
Cell *knIsProcedureProc(Cell *arguments);
Cell *knIsEquivalentProc(Cell *arguments);
Cell *knCharacterToNumberProc(Cell *arguments);
Cell *knNumberToCharacterProc(Cell *arguments);
Cell *knStringToNumberProc(Cell *arguments);
Cell *knNumberToStringProc(Cell *arguments);
Cell *knSymbolToStringProc(Cell *arguments);
Cell *knStringToSymbolProc(Cell *arguments);
Cell *knAddProc(Cell *arguments);
Cell *knSubtractProc(Cell *arguments);
Cell *knMultiplyProc(Cell *arguments);
Cell *knDivideProc(Cell *arguments);
Cell *knRemainderProc(Cell *arguments);
Cell *knIsEqualProc(Cell *arguments);
Cell *knIsLessProc(Cell *arguments);
Cell *knIsGreaterProc(Cell *arguments);
Cell *knIsLessEqualProc(Cell *arguments);
Cell *knIsGreaterEqualProc(Cell *arguments);
Cell *knListProc(Cell *arguments);
Cell *knConsProc(Cell *arguments);
Cell *knAppendProc(Cell *arguments);
Cell *knCarProc(Cell *arguments);
Cell *knCdrProc(Cell *arguments);
Cell *knSetCarProc(Cell *arguments);
Cell *knSetCdrProc(Cell *arguments);
Cell *knReverseProc(Cell *arguments);
Cell *knShiftProc(Cell *arguments);
Cell *knOrderProc(Cell *arguments);
Cell *knRandomProc(Cell *arguments);
Cell *knIntegerProc(Cell *arguments);
Cell *knSinProc(Cell *arguments);
Cell *knCosProc(Cell *arguments);
Cell *knTanProc(Cell *arguments);
Cell *knAsinProc(Cell *arguments);
Cell *knAcosProc(Cell *arguments);
Cell *knAtanProc(Cell *arguments);
Cell *knSqrtProc(Cell *arguments);

// apply: recognised by the evaluator by the identity of this function, which
// spreads the arguments and applies the procedure itself. Called directly it
// returns the empty list.
Cell *knApplyProc(Cell *arguments);

// ---- Solid primitives (script/solid_primitives.cpp) ------------------------
// Builders append a solid to Document.solids and return (n), its 1-based index.

Cell *knCubeProc(Cell *arguments);
Cell *knParallelepipedProc(Cell *arguments);
Cell *knConeProc(Cell *arguments);
Cell *knCylinderProc(Cell *arguments);
Cell *knOgiveProc(Cell *arguments);
Cell *knOctahedronProc(Cell *arguments);
Cell *knTetrahedronProc(Cell *arguments);
Cell *knPrismProc(Cell *arguments);
Cell *knSphereProc(Cell *arguments);
Cell *knTorusProc(Cell *arguments);
Cell *knTubeProc(Cell *arguments);
Cell *knVaultProc(Cell *arguments);
Cell *knDomeProc(Cell *arguments);
Cell *knArrowProc(Cell *arguments);
Cell *knLandscapeProc(Cell *arguments);
Cell *knShellProc(Cell *arguments);
Cell *knLoftProc(Cell *arguments);
Cell *knExtrudedProc(Cell *arguments);
Cell *knRevolvedProc(Cell *arguments);
// Point lists; nothing is added to the document.
Cell *knEllipseProc(Cell *arguments);
Cell *knLineProc(Cell *arguments);
Cell *knPatchProc(Cell *arguments);
Cell *knShrinkProc(Cell *arguments);

// ---- Solid operations (script/solid_operations.cpp) ------------------------

Cell *knUnionProc(Cell *arguments);
Cell *knSubtractionProc(Cell *arguments);
Cell *knIntersectionProc(Cell *arguments);
Cell *knDestroyProc(Cell *arguments);
Cell *knDuplicateProc(Cell *arguments);
Cell *knSymmetricProc(Cell *arguments);
Cell *knTranslateProc(Cell *arguments);
Cell *knScaleProc(Cell *arguments);
Cell *knRotateProc(Cell *arguments);
Cell *knDuplicateLinearProc(Cell *arguments);
Cell *knDuplicateRadialProc(Cell *arguments);
Cell *knCentroidProc(Cell *arguments);
Cell *knVolumeProc(Cell *arguments);
Cell *knAreaProc(Cell *arguments);
Cell *knDistanceProc(Cell *arguments);
Cell *knPaintProc(Cell *arguments);
Cell *knTagProc(Cell *arguments);
Cell *knMaterialProc(Cell *arguments);

// ---- Building-model primitives (script/building_primitives.cpp) ------------
// True on success; false for an argument of the wrong type, or an index or id
// that names nothing of the expected kind, before anything changes.

Cell *knWallProc(Cell *arguments);
Cell *knSlabProc(Cell *arguments);
Cell *knSignProc(Cell *arguments);
Cell *knPathProc(Cell *arguments);
Cell *knOpeningProc(Cell *arguments);
Cell *knLightProc(Cell *arguments);
Cell *knFloorProc(Cell *arguments);
Cell *knElevationProc(Cell *arguments);
Cell *knColumnProc(Cell *arguments);
Cell *knCameraProc(Cell *arguments);
Cell *knDimensionProc(Cell *arguments);
Cell *knVertexProc(Cell *arguments);
Cell *knRemoveVertexProc(Cell *arguments);
Cell *knRemoveProc(Cell *arguments);
Cell *knGeometralProc(Cell *arguments);
Cell *knUndoProc(Cell *arguments);
Cell *knRedoProc(Cell *arguments);
Cell *knUnselectProc(Cell *arguments);
Cell *knSelectProc(Cell *arguments);
Cell *knQueryProc(Cell *arguments);

// ---- Application primitives (script/application_primitives.cpp) -----------
// Settings, users, topics, record and legend lines, commands, the optimiser's
// variables and chromosome, and the model, fitness and language placeholders.

Cell *knSnapProc(Cell *arguments);
Cell *knGridProc(Cell *arguments);
Cell *knBrowserProc(Cell *arguments);
Cell *knRefreshProc(Cell *arguments);
Cell *knZoomProc(Cell *arguments);
Cell *knCommandProc(Cell *arguments);
Cell *knProgressProc(Cell *arguments);
Cell *knViewerProc(Cell *arguments);
Cell *knServerIPProc(Cell *arguments);
Cell *knUserNameProc(Cell *arguments);
Cell *knUserAttachProc(Cell *arguments);
Cell *knUserUpdateProc(Cell *arguments);
Cell *knTopicProc(Cell *arguments);
Cell *knRecordProc(Cell *arguments);
Cell *knLegendProc(Cell *arguments);
Cell *knNowProc(Cell *arguments);
Cell *knCounterProc(Cell *arguments);
Cell *knVariableProc(Cell *arguments);
Cell *knChromosomeProc(Cell *arguments);
Cell *knEstimateProc(Cell *arguments);
Cell *knModelProc(Cell *arguments);
Cell *knFitnessProc(Cell *arguments);
Cell *knLanguageProc(Cell *arguments);

// ---- Shared argument helpers --------------------------------------------

// The argument at 0-based `index`, or null when the list is shorter.
Cell *argument(Cell *arguments, int index);
// A number argument truncated toward zero and saturated at +-9e18;
// false for a missing argument, a non-number or NaN.
bool integer_argument(Cell *arguments, int index, long long *out);
