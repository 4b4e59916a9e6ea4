/*
 * Adds the messages and captions of job output to the given module's string table, some of them as
 * printf-style patterns.
 */
#include "pathoutputres.h"

namespace flatcanvasres {

void RegisterPathOutputResources(HINSTANCE instance) {
    // Arguments must match the patterns in type and order: 49020 takes hours, minutes and seconds
    // as three ints, so 3725 seconds is passed as 1, 2, 5. Id 49019 is skipped because the path
    // sheet caption uses it.
    winport::RegisterStringTable(
        instance, {{49014, "There is not enough free space on drive %s for the job."},
                   {49015, "%s exists already. Replace it?"},
                   {49016, "The job was copied to the controller's drive and checked."},
                   {49017, "The copy of the job on the controller's drive is damaged."},
                   {49018, "No drive of the controller was found."},
                   {49020, "Estimated work time: %d h %d min %d s"},
                   {49040, "\"%s\" cannot be used as the name of the job file."},
                   {49041, "The job file could not be made."},
                   {49042, "The job could not be written."},
                   {40083, "Device settings"},
                   {51005, "Cutting speed"},
                   {51006, "Sweep speed"},
                   {51031, "Machine output"},
                   {51032, "Laser output"}});
}

} // namespace flatcanvasres
