// Commands of the menus whose work is not built yet: the items exist, so the
// menus read as they will, and choosing one does nothing.
#include "workbench/tableau.h"

