/*
 * Adds ten fixed captions to the string table of the given module in a single call.
 */
#include "pathlaserres.h"

namespace flatcanvasres {

void RegisterPathLaserStrings(HINSTANCE instance) {
    // The ids are not one run: 49027 is followed by 49032, and others lie near 40000 and 51000, so
    // look an entry up by its own id, not by an offset from the first.
    winport::RegisterStringTable(instance, {{49022, "Cut path"},
                                            {49023, "Drill points"},
                                            {49024, "Drill regions"},
                                            {49025, "Drill lines"},
                                            {49026, "Sweep path"},
                                            {49027, "Image sweep"},
                                            {49032, "Rotary cut"},
                                            {40103, "Engraving and laser modes"},
                                            {51045, "Layers"},
                                            {51068, "Light guide plate"}});
}

} // namespace flatcanvasres
