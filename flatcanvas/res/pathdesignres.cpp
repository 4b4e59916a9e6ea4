/*
 * Builds a three-branch context menu as a nested item tree and registers it together with one
 * caption string and one named cursor. Each branch starts with its own commands and then receives
 * the same tail from PathListItems, so a command shared by the branches is added there once. Menu
 * and cursor are withdrawn by the same constants that registered them.
 */
#include "pathdesignres.h"

#include <vector>

namespace {

constexpr UINT kPathMenu = 20008;
constexpr UINT kPathSheetCaption = 49019;
constexpr const char* kPathEditCursor = "PATHEDIT";

using Item = winport::MenuItemTemplate;

// The commands every device kind's menu ends with: the path list, order numbers and the path sheet.
std::vector<Item> PathListItems() {
    // These ids are the same under each branch, so the id alone does not tell which branch was
    // used; "Cut path", by contrast, is 45001 under Laser and 45037 under Machine tool.
    return {{0, "", {}},
            {45003, "Edit path order", {}},
            {45004, "Delete paths of the selection", {}},
            {45028, "Show output order", {}},
            {45015, "Path sheet", {}}};
}

std::vector<Item> PathMenu() {
    Item laser{0,
               "Laser",
               {{45001, "Cut path", {}},
                {45002, "Sweep path", {}},
                {45020, "Image sweep", {}},
                {45095, "Rotary cut", {}},
                {45029, "Drill points", {}},
                {45030, "Drill lines", {}},
                {45031, "Drill regions", {}},
                {45058, "Fill by colour", {}},
                {45067, "Cut flags", {}},
                {45034, "Output to the machine", {}},
                {45019, "Device settings", {}}}};
    Item machine{0,
                 "Machine tool",
                 {{45037, "Cut path", {}},
                  {45038, "Sweep path", {}},
                  {45055, "3D cut path", {}},
                  {45040, "Drill points", {}},
                  {45041, "Drill lines", {}},
                  {45042, "Drill regions", {}},
                  {45057, "Output to the machine", {}},
                  {45044, "Device settings", {}}}};
    Item letter{0,
                "Letter",
                {{45048, "Scissor top", {}},
                 {45049, "Scissor bottom", {}},
                 {45070, "Set cut positions", {}},
                 {45090, "Edit cut positions", {}},
                 {45093, "Fold output", {}},
                 {45094, "Spring-back test", {}},
                 {45092, "Slot output", {}},
                 {45091, "Slot settings", {}}}};
    // The pointers make the loop extend the three locals themselves; a list of values would hold
    // copies and leave the returned branches without the tail. Laser grows from 11 entries to 16.
    for (Item* kind : {&laser, &machine, &letter})
        for (Item& item : PathListItems())
            kind->items.push_back(item);
    return {laser, machine, letter};
}

} // namespace

namespace flatcanvasres {

void RegisterPathDesignResources(HINSTANCE instance) {
    winport::RegisterMenu(kPathMenu, PathMenu());
    winport::RegisterStringTable(instance, {{kPathSheetCaption, "Paths"}});
    winport::RegisterCursor(kPathEditCursor);
}

void UnregisterPathDesignResources() {
    winport::UnregisterMenu(kPathMenu);
    winport::UnregisterCursor(kPathEditCursor);
}

} // namespace flatcanvasres
