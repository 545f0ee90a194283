// Whether the progress gauge is letting interface events through in the
// middle of a long computation (kvSetProgress). The model may then be half
// made: windows that draw the model put their paint off until it is over.
#pragma once

bool kvIsYieldingForProgress();
