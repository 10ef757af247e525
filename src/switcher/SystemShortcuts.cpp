/*
 * Keeps one fixed set of reserved key combinations and answers by hash lookup whether a shortcut
 * is in it.
 */
#include "switcher/SystemShortcuts.h"

namespace tolvan {

const SystemShortcuts& SystemShortcuts::standard() {
    static const SystemShortcuts shortcuts{QSet<Reserved>{
        {49, 0x100},   {49, 0x900},   {49, 0x1000},  {49, 0x1800},  {49, 0x1200},  {123, 0x1000}, {124, 0x1000},
        {126, 0x1000}, {125, 0x1000}, {123, 0x1200}, {124, 0x1200}, {126, 0x1200}, {125, 0x1200}, {50, 0x100},
        {50, 0x300},   {48, 0x100},   {48, 0x300},   {20, 0x300},   {20, 0x1300},  {21, 0x300},   {21, 0x1300},
        {23, 0x300},   {22, 0x300},   {22, 0x1300},  {2, 0x900},    {44, 0x300},   {96, 0x100},   {96, 0x900},
    }};
    return shortcuts;
}

bool SystemShortcuts::contains(const WorkspaceShortcut& shortcut) const {
    // Both fields must match: key code 49 is found with mask 0x100, but not with 0x300.
    return reserved.contains(Reserved{shortcut.keyCode, shortcut.modifiers});
}

} // namespace tolvan
